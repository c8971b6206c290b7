#include "engine/kits/rig/ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collider.h"

namespace engine::rig {

namespace {

// Where the segment p + t·d (t in 0..1) first touches the shape: 0 when it starts inside.
std::optional<float> entry(const Collider& c, glm::vec3 p, glm::vec3 d) {
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        const glm::vec3 m = p - sphere->worldPosition();
        const float r = sphere->worldRadius();
        const float cc = glm::dot(m, m) - r * r;
        if (cc <= 0.f) return 0.f;
        const float a = glm::dot(d, d), b = glm::dot(m, d);
        const float disc = b * b - a * cc;
        if (a <= 0.f || disc < 0.f) return std::nullopt;
        const float t = (-b - std::sqrt(disc)) / a;
        if (t < 0.f || t > 1.f) return std::nullopt;
        return t;
    }
    const Bounds b = c.bounds();
    float t0 = 0.f, t1 = 1.f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (p[i] < b.min[i] || p[i] > b.max[i]) return std::nullopt;
            continue;
        }
        float lo = (b.min[i] - p[i]) / d[i], hi = (b.max[i] - p[i]) / d[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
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
    // Every solid collider the segment can touch lies in the sphere around it; the nearest one that is
    // not the shooter's own is the hit. (A plain line cast would stop at an own collider the segment
    // starts in, and hide what lies inside it.)
    std::optional<LinecastHit> best;
    for (Collider* c : physics.overlapSphere((from + to) * 0.5f, length * 0.5f + 1e-3f, false)) {
        if (within(c->gameObject(), self)) continue;
        const auto t = entry(*c, from, d);
        if (t && (!best || *t * length < best->distance)) best = LinecastHit{c, from + d * *t, *t * length};
    }
    return best;
}

}  // namespace engine::rig
