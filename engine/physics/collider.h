#pragma once
// Colliders: the shapes the physics step tests for overlap, and the records handed to trigger and
// collision callbacks.
//
// Shapes are world-space and axis-aligned: a box's center and size are scaled by the object's world
// scale and placed at its world position; its rotation is ignored. A sphere's radius is scaled by the
// largest axis of the world scale. That is enough for trigger volumes and for telling that two bodies
// touch; nothing is pushed apart.
//
// A disabled collider, or one on an object inactive in the hierarchy, takes no part in the step.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Rigidbody;

// A world-space box, min corner and max corner.
struct Bounds {
    glm::vec3 min{0.f}, max{0.f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.f};  // in the object's space (scaled, not rotated)

    // The body that moves this collider: a Rigidbody on its own object or the nearest one on a parent;
    // null when there is none.
    Rigidbody* attachedRigidbody() const;

    // The smallest world-space box around the shape, as the step sees it now.
    virtual Bounds bounds() const = 0;
    // Whether the shape and another one overlap (touching counts).
    bool overlaps(const Collider& other) const;
    // The closest point of the shape to p (p itself when inside).
    glm::vec3 closestPoint(glm::vec3 p) const;


protected:
    template <class T>
    static void describeShared(Describe<T>& d) {
        d.template field<bool>("isTrigger", &T::isTrigger).template field<glm::vec3>("center", &T::center);
    }

    // World-space placement shared by both shapes.
    glm::vec3 worldScale() const;
    glm::vec3 worldCenter() const;

    friend class Physics;
    virtual bool isSphere() const { return false; }
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};

    Bounds bounds() const override;

    static void describe(Describe<BoxCollider>& d) {
        describeShared(d);
        d.field("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    Bounds bounds() const override;
    float worldRadius() const;
    glm::vec3 worldPosition() const { return worldCenter(); }

    static void describe(Describe<SphereCollider>& d) {
        describeShared(d);
        d.field("radius", &SphereCollider::radius);
    }

protected:
    bool isSphere() const override { return true; }
};

// What onCollisionEnter receives: the other side of the contact. Valid for the callback only; keep the
// GameObject if you need it later, never the collider pointer.
struct Collision {
    GameObject gameObject;            // the other object
    Collider* collider = nullptr;     // the other collider
    glm::vec3 relativeVelocity{0.f};  // the receiver's body velocity minus the other's
};

}  // namespace engine
