#pragma once
// Stand-in for the vehicle-physics kit: the vehicle controller, its follow camera and the camera rig's
// configuration. The game switches them on and off, sets the steering mode and the sound levels, and
// reads the speed; driving itself is the kit's.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class VehicleController final : public Component {
public:
    bool useSteeringWheel = false;  // on-screen steering wheel instead of left/right buttons
    bool engineSound = true;
    // Sound levels of the vehicle's own audio.
    float maxBrakeVolume = 1.f;
    float maxCrashVolume = 1.f;
    float maxEngineVolume = 1.f;
    float minEngineVolume = 0.3f;
    float maxEnginePitch = 1.8f;
    float minEnginePitch = 0.8f;
    float speed = 0.f;  // km/h, as the dashboard shows it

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
