#include "engine/kits/rig/ray.h"

#include <algorithm>

#include "engine/physics/collider.h"

namespace engine::rig {

namespace {
// How far a cast moves on inside one of its own colliders before it looks again: what lies within an own
// collider is found to this much.
constexpr float kStep = 0.1f;
constexpr int kMaxCasts = 128;
}  // namespace

bool within(GameObject o, GameObject root) {
    for (GameObject at = o; !at.empty(); at = at.parent())
        if (at == root) return true;
    return false;
}

std::optional<LinecastHit> castPast(Physics& physics, glm::vec3 from, glm::vec3 to, GameObject self) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length <= 0.f) return std::nullopt;
    const glm::vec3 dir = d / length;
    // A line cast stops at the first collider; when that is one of the caster's own, the cast goes on
    // from just past where it met it. Some backends report a collider the cast starts in (at distance 0),
    // so the cast steps through those.
    float travelled = 0.f;
    for (int pass = 0; pass < kMaxCasts && travelled < length; ++pass) {
        auto hit = physics.linecast(from + dir * travelled, to, false);
        if (!hit) return std::nullopt;
        if (!within(hit->collider->gameObject(), self)) {
            hit->distance += travelled;
            return hit;
        }
        travelled += std::max(hit->distance, 0.f) + kStep;
    }
    return std::nullopt;
}

float freeDistance(Physics& physics, GameObject self, float radius, glm::vec3 from, glm::vec3 dir,
                   float distance) {
    auto blocked = [&](glm::vec3 at) {
        for (Collider* c : physics.overlapSphere(at, radius, false))
            if (!within(c->gameObject(), self)) return true;
        return false;
    };
    if (distance <= 0.f || blocked(from) || !blocked(from + dir * distance)) return distance;
    float free = 0.f, stuck = 1.f;
    while ((stuck - free) * distance > 0.001f) {
        const float half = (free + stuck) * 0.5f;
        (blocked(from + dir * (distance * half)) ? stuck : free) = half;
    }
    return distance * free;
}

void fall(Physics& physics, GameObject self, float height, float groundProbe, float dt, float& fallSpeed,
          bool& grounded) {
    constexpr float kGravity = 9.81f;
    const Transform t = self.transform();
    const glm::vec3 middle = t.position();
    const float half = height * 0.5f;
    auto ground = castPast(physics, middle, middle - glm::vec3(0, half + groundProbe, 0), self);
    if (!ground) {
        fallSpeed = 0.f;
        grounded = false;
        return;
    }
    const float drop = (fallSpeed + kGravity * dt) * dt;
    const float gap = ground->distance - half;  // from the feet down to the ground
    if (gap <= drop) {
        t.setPosition(middle - glm::vec3(0, gap, 0));
        fallSpeed = 0.f;
        grounded = true;
        return;
    }
    fallSpeed += kGravity * dt;
    t.setPosition(middle - glm::vec3(0, drop, 0));
    grounded = false;
}

}  // namespace engine::rig
