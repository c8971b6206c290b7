#pragma once
// How a vehicle's engine sounds at a speed. The engine clips ("engine_hum", "truck_engine") are a steady
// note at pitch 1; the vehicle sets its engine source's pitch and volume from this every frame, so the
// hum rises as it goes faster:
//
//   if (engineSound)
//       if (auto* s = gameObject().tryGet<AudioSource>()) {
//           EngineHum hum = engineHumAt(speed, minEnginePitch, maxEnginePitch, minEngineVolume, maxEngineVolume,
//                                       topSpeed);
//           s->pitch = hum.pitch;
//           s->volume = hum.volume;
//       }
//
// Linear from the idle values at a standstill to the top values at `topSpeed` and beyond; reversing
// sounds as driving forward.
#include <algorithm>
#include <cmath>

namespace engine {

struct EngineHum {
    float pitch = 1.f;
    float volume = 1.f;
};

// `speed` and `topSpeed` in the same unit (the dashboard's km/h: top speed 120 by default).
inline EngineHum engineHumAt(float speed, float minPitch, float maxPitch, float minVolume, float maxVolume,
                             float topSpeed = 120.f) {
    const float x = topSpeed > 0.f && std::isfinite(speed) ? std::clamp(std::abs(speed) / topSpeed, 0.f, 1.f) : 0.f;
    return EngineHum{minPitch + (maxPitch - minPitch) * x, minVolume + (maxVolume - minVolume) * x};
}

}  // namespace engine
