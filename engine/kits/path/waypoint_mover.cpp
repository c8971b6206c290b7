#include "engine/kits/path/waypoint_mover.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/object_store.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void WaypointMover::awake() {
    if (auto* physics = store()->module<Physics>())
        hook_ = physics->addStepHook([this](float dt) {
            if (isBody()) advance(dt);
        });
}

void WaypointMover::onDestroy() {
    if (auto* physics = store()->module<Physics>()) physics->removeStepHook(hook_);
}

bool WaypointMover::isBody() const {
    return gameObject().tryGet<Rigidbody>() != nullptr;
}

void WaypointMover::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (!isBody()) advance(deltaTime);
}

void WaypointMover::keepOverGround() {
    constexpr float kLift = 1.f;  // m: the highest step up it takes in one move
    constexpr float kDrop = 3.f;  // m below its clearance: the deepest step down
    Physics* physics = store()->module<Physics>();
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

namespace {

bool under(GameObject o, GameObject root) {
    for (; o; o = o.transform().parent())
        if (o == root) return true;
    return false;
}

// Something that drives: moved by a body or by a path of its own.
bool isVehicle(GameObject o) {
    for (; o; o = o.transform().parent())
        if (o.tryGet<Rigidbody>() || o.tryGet<WaypointMover>()) return true;
    return false;
}

}  // namespace

bool WaypointMover::blockedAhead() const {
    Physics* physics = store()->module<Physics>();
    if (!physics || gap <= 0.f) return false;
    const Transform t = transform();
    glm::vec3 ahead = t.forward();
    ahead.y = 0.f;
    if (glm::length(ahead) < 1e-4f) return false;
    ahead = glm::normalize(ahead);
    glm::vec3 from = t.position();
    float front = 0.f;
    if (const auto* box = gameObject().tryGet<BoxCollider>()) {
        const glm::mat4 m = t.localToWorld();
        from = glm::vec3(m * glm::vec4(box->center, 1.f));
        front = 0.5f * box->size.z * glm::length(glm::vec3(m[2]));
    }
    from += ahead * (front + 0.05f);
    const int layer = gameObject().layer();
    const uint32_t layers =
        physics->layersMetBy(layer) | (physics->layersCollide(layer, layer) ? 1u << (layer & 31) : 0u);
    const auto hit = physics->raycastAsStepped(from, ahead, gap, false, layers);
    if (!hit || !hit->collider) return false;
    const GameObject other = hit->collider->gameObject();
    return !under(other, gameObject()) && isVehicle(other);
}

void WaypointMover::advance(float deltaTime) {
    if (paused || !live() || speed <= 0.f) return;
    waiting_ = blockedAhead();
    if (waiting_) return;
    if (!measured_) keepOverGround();
    advanceAlong(speed * deltaTime);
    keepOverGround();
}

void WaypointMover::advanceAlong(float budget) {
    Transform t = transform();
    // A fast mover or a long frame may pass several waypoints in one tick, but never more than one lap
    // (which also ends a loop whose waypoints all stand on one spot).
    for (size_t passed = 0; budget > 0.f && next_ < waypoints.size() && passed <= waypoints.size();
         ++passed) {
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
