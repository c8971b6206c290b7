#pragma once
// How a vehicle's engine sounds at a speed. The engine clips ("engine_hum", "truck_engine") are a steady
// note at pitch 1; the vehicle sets its engine source's pitch and volume from this every frame, so the
// hum rises as it goes faster:
//
//   if (engineSound)
//       if (auto* s = gameObject().tryGet<AudioSource>()) {
//           EngineHum hum = engineHumAt(speed, minEnginePitch, maxEnginePitch, minEngineVolume,
//           maxEngineVolume,
//                                       topSpeed, load);
//           s->pitch = hum.pitch;
//           s->volume = hum.volume;
//       }
//
// Linear from the idle values at a standstill to the top values at `topSpeed` and beyond; reversing
// sounds as driving forward. Under load (`load`, 0..1: the share of the engine's force the driver asks
// for) the engine works harder than its speed alone says: up to kLoadShare of the way from there to the
// top values, so flooring the pedal from a standstill is heard at once.
#include <algorithm>
#include <cmath>

namespace engine {

struct EngineHum {
    float pitch = 1.f;
    float volume = 1.f;
};

// `speed` and `topSpeed` in the same unit (the dashboard's km/h: top speed 120 by default).
inline constexpr float kLoadShare = 0.35f;

inline EngineHum engineHumAt(float speed, float minPitch, float maxPitch, float minVolume, float maxVolume,
                             float topSpeed = 120.f, float load = 0.f) {
    float x = topSpeed > 0.f && std::isfinite(speed) ? std::clamp(std::abs(speed) / topSpeed, 0.f, 1.f) : 0.f;
    if (std::isfinite(load)) x += (1.f - x) * kLoadShare * std::clamp(load, 0.f, 1.f);
    return EngineHum{minPitch + (maxPitch - minPitch) * x, minVolume + (maxVolume - minVolume) * x};
}

}  // namespace engine
