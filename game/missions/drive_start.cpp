/*
 * Puts the level's car in its starting place and points the driving camera at it each time the
 * object is enabled; without a vehicle nothing happens.
 */
#include "game/missions/drive_start.h"

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/rigidbody.h"

namespace game {

void DriveStart::onEnable() {
    if (vehicle.empty()) return;
    if (!place.empty()) {
        vehicle.transform().setPosition(place.transform().position());
        vehicle.transform().setRotation(place.transform().rotation());
        if (auto* body = vehicle.tryGet<engine::Rigidbody>()) {
            // The cars are shared, so without this one could carry its earlier motion into the new
            // start.
            body->velocity = glm::vec3(0.f);
            body->angularVelocity = glm::vec3(0.f);
        }
    }
    if (!camera.empty())
        if (auto* follow = camera.tryGet<engine::FollowCamera>()) {
            follow->target = vehicle;
            // Called after the target is set, so that it acts on the new car.
            follow->snap();
        }
}

void DriveStart::describe(engine::Describe<DriveStart>& d) {
    d.ref("vehicle", &DriveStart::vehicle).optionalRef("place", &DriveStart::place).ref("camera", &DriveStart::camera);
}

}  // namespace game
