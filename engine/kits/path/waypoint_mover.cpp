#include "engine/kits/path/waypoint_mover.h"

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

void WaypointMover::advance(float deltaTime) {
    if (paused || !live() || speed <= 0.f) return;
    float budget = speed * deltaTime;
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
        float length = glm::length(to);
        if (length > 1e-4f) t.setEulerAngles({0.f, glm::degrees(std::atan2(to.x, to.z)), 0.f});
        if (length > budget) {
            t.setPosition(from + to * (budget / length));
            return;
        }
        t.setPosition(point.transform().position());
        budget -= length;
        if (++next_ == waypoints.size() && loop) next_ = 0;
    }
}

}  // namespace engine
