#include "engine/kits/path/waypoint_mover.h"

#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace engine {

void WaypointMover::pause(float seconds) {
    paused_ = true;
    pauseLeft_ = seconds;
}

void WaypointMover::resume() {
    paused_ = false;
    pauseLeft_ = 0.f;
}

void WaypointMover::tick(float dt, float /*unscaledDeltaTime*/) {
    if (!enabled || !gameObject().activeInHierarchy()) return;
    if (paused_) {
        if (pauseLeft_ <= 0.f) return;
        pauseLeft_ -= dt;
        if (pauseLeft_ > 0.f) return;
        resume();  // the rest of this frame stands still as well
        return;
    }
    const int count = static_cast<int>(waypoints.size());
    if (count == 0 || speed <= 0.f || dt <= 0.f) return;
    if (current < 0 || current >= count) current = 0;

    Transform t = transform();
    float budget = speed * dt;
    // Each waypoint is visited at most once per frame, so a path whose points coincide cannot spin here.
    for (int visited = 0; visited < count && budget > 0.f; ++visited) {
        GameObject target = waypoints[current];
        if (!target.alive()) {
            current = (current + 1) % count;
            continue;
        }
        const glm::vec3 from = t.position();
        const glm::vec3 to = target.transform().position();
        const glm::vec3 way = to - from;
        const float distance = glm::length(way);
        if (distance > 1e-6f && (way.x != 0.f || way.z != 0.f))
            t.setEulerAngles({0.f, glm::degrees(std::atan2(way.x, way.z)), 0.f});
        if (distance > budget) {
            t.setPosition(from + way * (budget / distance));
            return;
        }
        t.setPosition(to);
        budget -= distance;
        if (current + 1 < count) {
            ++current;
        } else if (loop) {
            current = 0;
        } else {
            return;  // the end of an open path
        }
    }
}

void WaypointMover::describe(Describe<WaypointMover>& d) {
    d.ref("waypoints", &WaypointMover::waypoints)
        .field("speed", &WaypointMover::speed)
        .field("loop", &WaypointMover::loop)
        .field("current", &WaypointMover::current)
        .prop("paused", &WaypointMover::paused);
}

}  // namespace engine
