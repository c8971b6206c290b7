#pragma once
// Stand-in for the vehicle-physics kit: the vehicle controller, its follow camera and the camera rig's
// configuration. The game switches them on and off, sets the steering mode and the sound levels, and
// reads the speed; driving itself is the kit's.
//
// Until the kit has real vehicle physics, the controller drives in the simplest honest way. Once per
// frame (with the engine's ticking components, in scaled time), while it is enabled, its object is
// active in the hierarchy and its Rigidbody, if it has one, is not kinematic (the game parks a vehicle by
// making its body kinematic), it reads the controls layer's actions:
//   - brake (0..1), handbrake or a negative throttle slow it down, by up to 60 km/h per second;
//   - else throttle (0..1) speeds it up towards throttle × topSpeed at 15 km/h per second;
//   - with neither it rolls to a stop at 5 km/h per second;
//   - steer (-1..1) turns it about its up axis, up to 40 degrees a second, in full from 20 km/h on;
// then it moves along its forward axis by its speed. There is no reverse gear. `speed` may also be
// written (the scenario language's `set`); the next frame goes on from the written value.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class VehicleController final : public Component {
public:
    bool useSteeringWheel = false;  // on-screen steering wheel instead of left/right buttons
    bool engineSound = true;
    // Sound levels of the vehicle's own audio: volumes 0..1, pitches as playback-rate factors.
    float maxBrakeVolume = 1.f;
    float maxCrashVolume = 1.f;
    float maxEngineVolume = 1.f;
    float minEngineVolume = 0.3f;
    float maxEnginePitch = 1.8f;
    float minEnginePitch = 0.8f;
    float speed = 0.f;       // km/h, as the dashboard shows it; never below 0
    float topSpeed = 120.f;  // km/h at full throttle

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<VehicleController>& d);
};

// Keeps the camera behind and above its target vehicle.
class FollowCamera final : public Component {
public:
    float height = 2.5f;
    float distance = 6.f;
    GameObject target;

    static void describe(Describe<FollowCamera>& d);
};

// The vehicle camera rig's configuration; only its enabled flag matters to the game.
class VehicleCameraConfig final : public Component {};

}  // namespace engine
