#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object_store.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject o = gameObject(); !o.empty(); o = o.parent())
        if (auto* rb = o.tryGet<Rigidbody>()) return rb;
    return nullptr;
}

glm::vec3 Collider::worldScale() const {
    // The length of each basis vector of the object's matrix: the world scale whatever the rotation.
    glm::mat4 m = transform().localToWorld();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

glm::vec3 Collider::worldCenter() const {
    return transform().position() + worldScale() * center;
}

bool Collider::overlaps(const Collider& other) const {
    if (isSphere() && other.isSphere()) {
        auto& a = static_cast<const SphereCollider&>(*this);
        auto& b = static_cast<const SphereCollider&>(other);
        glm::vec3 d = a.worldPosition() - b.worldPosition();
        float r = a.worldRadius() + b.worldRadius();
        return glm::dot(d, d) <= r * r;
    }
    if (isSphere() || other.isSphere()) {
        auto& s = static_cast<const SphereCollider&>(isSphere() ? *this : other);
        const Collider& box = isSphere() ? other : *this;
        glm::vec3 c = s.worldPosition();
        glm::vec3 d = box.closestPoint(c) - c;
        return glm::dot(d, d) <= s.worldRadius() * s.worldRadius();
    }
    Bounds a = bounds(), b = other.bounds();
    return glm::all(glm::lessThanEqual(a.min, b.max)) && glm::all(glm::lessThanEqual(b.min, a.max));
}

glm::vec3 Collider::closestPoint(glm::vec3 p) const {
    if (isSphere()) {
        auto& s = static_cast<const SphereCollider&>(*this);
        glm::vec3 c = s.worldPosition();
        glm::vec3 d = p - c;
        float len = glm::length(d);
        float r = s.worldRadius();
        return len <= r ? p : c + d * (r / len);
    }
    Bounds b = bounds();
    return glm::clamp(p, b.min, b.max);
}

Bounds BoxCollider::bounds() const {
    glm::vec3 c = worldCenter();
    glm::vec3 half = glm::abs(worldScale() * size) * 0.5f;
    return {c - half, c + half};
}

float SphereCollider::worldRadius() const {
    glm::vec3 s = worldScale();
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
    glm::vec3 c = worldCenter();
    glm::vec3 r(worldRadius());
    return {c - r, c + r};
}

}  // namespace engine
