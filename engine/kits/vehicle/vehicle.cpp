#include "engine/kits/vehicle/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"

namespace engine {

void VehicleController::tick(float dt, float /*unscaledDeltaTime*/) {
    if (!enabled || !gameObject().activeInHierarchy()) return;
    if (auto* body = gameObject().tryGet<Rigidbody>(); body && body->isKinematic) return;
    if (dt <= 0.f) return;
    const Input& in = World::current().input();
    const float throttle = in.action(Action::Throttle);
    const float brake = std::max({in.action(Action::Brake), in.action(Action::Handbrake), -throttle, 0.f});

    if (brake > 0.f) {
        speed = std::max(0.f, speed - 60.f * brake * dt);
    } else if (throttle > 0.f) {
        const float target = throttle * topSpeed;
        if (speed < target)
            speed = std::min(target, speed + 15.f * throttle * dt);
        else
            speed = std::max(target, speed - 5.f * dt);
    } else {
        speed = std::max(0.f, speed - 5.f * dt);
    }
    speed = std::max(speed, 0.f);

    Transform t = transform();
    const float steer = in.action(Action::Steer);
    if (steer != 0.f && speed > 0.f) {
        const float yaw = steer * 40.f * std::min(speed / 20.f, 1.f) * dt;
        t.setLocalRotation(t.localRotation() * quatFromEuler({0.f, yaw, 0.f}));
    }
    if (speed > 0.f) t.setPosition(t.position() + t.forward() * (speed / 3.6f * dt));
}

void VehicleController::describe(Describe<VehicleController>& d) {
    d.field("useSteeringWheel", &VehicleController::useSteeringWheel)
        .field("engineSound", &VehicleController::engineSound)
        .field("maxBrakeVolume", &VehicleController::maxBrakeVolume)
        .field("maxCrashVolume", &VehicleController::maxCrashVolume)
        .field("maxEngineVolume", &VehicleController::maxEngineVolume)
        .field("minEngineVolume", &VehicleController::minEngineVolume)
        .field("maxEnginePitch", &VehicleController::maxEnginePitch)
        .field("minEnginePitch", &VehicleController::minEnginePitch)
        .field("speed", &VehicleController::speed)
        .field("topSpeed", &VehicleController::topSpeed);
}

void FollowCamera::describe(Describe<FollowCamera>& d) {
    d.field("height", &FollowCamera::height).field("distance", &FollowCamera::distance).ref("target", &FollowCamera::target);
}

}  // namespace engine
