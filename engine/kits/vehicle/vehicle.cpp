#include "engine/kits/vehicle/vehicle.h"

namespace engine {

void VehicleController::describe(Describe<VehicleController>& d) {
    d.field("useSteeringWheel", &VehicleController::useSteeringWheel)
        .field("engineSound", &VehicleController::engineSound)
        .field("maxBrakeVolume", &VehicleController::maxBrakeVolume)
        .field("maxCrashVolume", &VehicleController::maxCrashVolume)
        .field("maxEngineVolume", &VehicleController::maxEngineVolume)
        .field("minEngineVolume", &VehicleController::minEngineVolume)
        .field("maxEnginePitch", &VehicleController::maxEnginePitch)
        .field("minEnginePitch", &VehicleController::minEnginePitch)
        .field("speed", &VehicleController::speed);
}

void FollowCamera::describe(Describe<FollowCamera>& d) {
    d.field("height", &FollowCamera::height).field("distance", &FollowCamera::distance).ref("target", &FollowCamera::target);
}

}  // namespace engine
