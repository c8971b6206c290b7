#include "game/missions/drive_start.h"

#include <algorithm>

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {

// Sets a car down at a place, at rest.
void setDown(engine::GameObject car, engine::GameObject at) {
    car.transform().setPosition(at.transform().position());
    car.transform().setRotation(at.transform().rotation());
    if (auto* body = car.tryGet<engine::Rigidbody>()) {
        body->velocity = glm::vec3(0.f);
        body->angularVelocity = glm::vec3(0.f);
    }
}

}  // namespace

void DriveStart::onEnable() {
    if (vehicle.empty()) return;
    const size_t n = std::min(parked.size(), parkedAt.size());
    for (size_t k = 0; k < n; ++k)
        if (!parked[k].empty() && !parkedAt[k].empty()) setDown(parked[k], parkedAt[k]);
    if (!place.empty()) setDown(vehicle, place);
    if (!camera.empty())
        if (auto* follow = camera.tryGet<engine::FollowCamera>()) {
            follow->target = vehicle;
            follow->snap();
        }
}

void DriveStart::describe(engine::Describe<DriveStart>& d) {
    d.ref("vehicle", &DriveStart::vehicle)
        .optionalRef("place", &DriveStart::place)
        .ref("camera", &DriveStart::camera)
        .ref("parked", &DriveStart::parked)
        .ref("parkedAt", &DriveStart::parkedAt);
}

}  // namespace game
