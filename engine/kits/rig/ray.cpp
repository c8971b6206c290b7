#include "engine/kits/rig/ray.h"

#include <algorithm>
#include <limits>

#include "engine/physics/collider.h"

namespace engine::rig {

namespace {

// Where the segment's line leaves the box, as a fraction of d from p (at least 0).
float exitOf(const Bounds& b, glm::vec3 p, glm::vec3 d) {
    float tFar = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) continue;
        const float t1 = (b.min[i] - p[i]) / d[i], t2 = (b.max[i] - p[i]) / d[i];
        tFar = std::min(tFar, std::max(t1, t2));
    }
    return std::max(0.f, tFar);
}

}  // namespace

bool within(GameObject o, GameObject root) {
    for (GameObject at = o; !at.empty(); at = at.parent())
        if (at == root) return true;
    return false;
}

std::optional<LinecastHit> castPast(const Physics& physics, glm::vec3 from, glm::vec3 to, GameObject self) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length <= 0.f) return std::nullopt;
    float travelled = 0.f;  // along the segment, in its own length units
    glm::vec3 at = from;
    // Each own collider is left behind once; a bound keeps a pathological scene from looping.
    for (int pass = 0; pass < 64; ++pass) {
        auto hit = physics.linecast(at, to, false);
        if (!hit) return std::nullopt;
        if (!within(hit->collider->gameObject(), self)) {
            hit->distance += travelled;
            return hit;
        }
        const float exit = exitOf(hit->collider->bounds(), at, to - at);
        const float step = exit * glm::length(to - at) + 1e-4f;
        travelled += step;
        if (travelled >= length) return std::nullopt;
        at = from + d * (travelled / length);
    }
    return std::nullopt;
}

}  // namespace engine::rig
