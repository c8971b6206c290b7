#include "engine/kits/path/waypoint_mover.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/object_store.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void WaypointMover::awake() {
    if (auto* physics = ObjectStore::current().module<Physics>())
        hook_ = physics->addStepHook([this](float dt) {
            if (isBody()) advance(dt);
        });
}

void WaypointMover::onDestroy() {
    if (auto* physics = ObjectStore::current().module<Physics>()) physics->removeStepHook(hook_);
}

bool WaypointMover::isBody() const {
    return gameObject().tryGet<Rigidbody>() != nullptr;
}

void WaypointMover::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (!isBody()) advance(deltaTime);
}

void WaypointMover::keepOverGround() {
    constexpr float kLift = 1.f;   // m: the highest step up it takes in one move
    constexpr float kDrop = 3.f;   // m below its clearance: the deepest step down
    Physics* physics = ObjectStore::current().module<Physics>();
    grounded_ = false;
    if (!physics) return;
    Transform t = transform();
    const glm::vec3 at = t.position();
    const float reach = kLift + std::max(clearance_, 0.f) + kDrop;
    const glm::vec3 from = at + glm::vec3(0.f, kLift, 0.f), down{0.f, -1.f, 0.f};
    const uint32_t layers = physics->layersMetBy(gameObject().layer());
    // Measured once where it was put, against the colliders as they are; then against the last step's.
    const bool first = !measured_;
    measured_ = true;
    auto hit = first ? physics->raycast(from, down, reach, false, layers)
                     : physics->raycastAsStepped(from, down, reach, false, layers);
    if (!hit) return;
    grounded_ = true;
    if (clearance_ < 0.f) {
        clearance_ = at.y - hit->point.y;
        return;
    }
    t.setPosition({at.x, hit->point.y + clearance_, at.z});
}

void WaypointMover::advance(float deltaTime) {
    if (paused || !live() || speed <= 0.f) return;
    if (!measured_) keepOverGround();
    advanceAlong(speed * deltaTime);
    keepOverGround();
}

void WaypointMover::advanceAlong(float budget) {
    Transform t = transform();
    // A fast mover or a long frame may pass several waypoints in one tick, but never more than one lap
    // (which also ends a loop whose waypoints all stand on one spot).
    for (size_t passed = 0; budget > 0.f && next_ < waypoints.size() && passed <= waypoints.size(); ++passed) {
        GameObject point = waypoints[next_];
        if (!point.alive()) {  // a waypoint destroyed with its scene part: skip it
            if (++next_ == waypoints.size() && loop) next_ = 0;
            continue;
        }
        glm::vec3 from = t.position();
        glm::vec3 to = point.transform().position() - from;
        if (grounded_) to.y = 0.f;  // level: the ground gives the height
        float length = glm::length(to);
        if (length > 1e-4f) t.setEulerAngles({0.f, glm::degrees(std::atan2(to.x, to.z)), 0.f});
        if (length > budget) {
            t.setPosition(from + to * (budget / length));
            return;
        }
        t.setPosition(from + to);
        budget -= length;
        if (++next_ == waypoints.size() && loop) next_ = 0;
    }
}

}  // namespace engine
