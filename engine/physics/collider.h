#pragma once
// Colliders: the shapes of the physics world, and the records handed to trigger and collision callbacks.
//
// A collider's shape sits at `center` in its object's space and is scaled by the object's world scale
// (the length of each axis of its world matrix); it turns with the object. The body that moves it is
// attachedRigidbody(): a Rigidbody on its own object or the nearest one on a parent; one Rigidbody
// with colliders on several children is one compound body. A collider that no Rigidbody moves is
// level geometry: it never moves by itself, but follows its object when code moves it.
//
// A disabled collider, or one on an object inactive in the hierarchy, takes no part in the step or the
// queries. A trigger raises trigger events and pushes nothing.
//
// Sizes must be above 0 and the object's scale must have no zero axis: `patrol check` names a collider
// that breaks this (problems()), and the physics step leaves it out with an error line.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Rigidbody;
struct Shape;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.f};  // in the object's space

    // The body that moves this collider; null when there is none.
    Rigidbody* attachedRigidbody() const;

    // The shape's type and sizes for an object of world scale `scale` (position and rotation are the
    // physics module's). False when the sizes make no shape (zero or negative, or not finite).
    virtual bool makeShape(Shape& out, glm::vec3 scale) const = 0;

protected:
    // Whether the sizes changed since the last call (the physics step's cheap test before it rebuilds a
    // shape); each kind compares its own.
    virtual bool sizesChanged() = 0;
    // Notes `now` in `seen` when they differ, and says whether they did.
    template <class T>
    static bool noteChange(T& seen, const T& now) {
        if (seen == now) return false;
        seen = now;
        return true;
    }

    template <class T>
    static void describeShared(Describe<T>& d) {
        d.template field<bool>("isTrigger", &T::isTrigger).template field<glm::vec3>("center", &T::center);
    }

private:
    friend class PhysicsInternal;
    // Notes what it has only when that changed: the step asks every collider, and a record left
    // unwritten stays clean in the cache.
    bool fieldsChanged() {
        const bool sizes = sizesChanged();
        if (!sizes && isTrigger == seenTrigger_ && center == seenCenter_) return false;
        seenTrigger_ = isTrigger;
        seenCenter_ = center;
        return true;
    }
    bool seenTrigger_ = false;
    glm::vec3 seenCenter_{0.f};
    // On another object than its body's: that object's pose version when the shape was last placed,
    // and whether its world matrix was up to date then (see the physics step's bodies).
    uint32_t seenPoseVersion_ = 0;
    bool seenPoseSure_ = false;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f};

    bool makeShape(Shape& out, glm::vec3 scale) const override;

    static ValueProblems problems(const BoxCollider& c);
    static void describe(Describe<BoxCollider>& d) {
        describeShared(d);
        d.field("size", &BoxCollider::size).check(&BoxCollider::problems);
    }

protected:
    bool sizesChanged() override { return noteChange(seen_, size); }

private:
    glm::vec3 seen_{0.f};
};

// A sphere's radius is scaled by the largest axis of the world scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    bool makeShape(Shape& out, glm::vec3 scale) const override;

    static ValueProblems problems(const SphereCollider& c);
    static void describe(Describe<SphereCollider>& d) {
        describeShared(d);
        d.field("radius", &SphereCollider::radius).check(&SphereCollider::problems);
    }

protected:
    bool sizesChanged() override { return noteChange(seen_, radius); }

private:
    float seen_ = 0.f;
};

// A capsule along the object's x (direction 0), y (1) or z (2) axis: `height` end to end, caps
// included. The height is scaled by that axis of the world scale, the radius by the larger other one.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    bool makeShape(Shape& out, glm::vec3 scale) const override;

    static ValueProblems problems(const CapsuleCollider& c);
    static void describe(Describe<CapsuleCollider>& d) {
        describeShared(d);
        d.field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction)
            .check(&CapsuleCollider::problems);
    }

protected:
    bool sizesChanged() override { return noteChange(seen_, glm::vec3{radius, height, float(direction)}); }

private:
    glm::vec3 seen_{0.f};
};

// Level geometry as triangles of one of the primitive meshes the scenes draw, in the object's space:
// "cube" (1 m, centred), "plane" (10 m square in x and z, facing up), "quad" (1 m square in x and y,
// facing -z), "ramp" (a 1 m wedge rising towards +z). Meant for colliders no Rigidbody moves; under
// one it is the mesh's convex hull.
class MeshCollider : public Collider {
public:
    std::string mesh = "cube";

    bool makeShape(Shape& out, glm::vec3 scale) const override;
    // Whether `name` is a primitive mesh the collider knows.
    static bool knownMesh(std::string_view name);

    static ValueProblems problems(const MeshCollider& c);
    static void describe(Describe<MeshCollider>& d) {
        describeShared(d);
        d.field("mesh", &MeshCollider::mesh).check(&MeshCollider::problems);
    }

protected:
    bool sizesChanged() override { return noteChange(seen_, mesh); }

private:
    std::string seen_;
};

// What onCollisionEnter and onCollisionExit receive: the other side of the contact. Valid for the
// callback only; keep the GameObject if you need it later, never the collider pointer.
struct Collision {
    GameObject gameObject;            // the other object
    Collider* collider = nullptr;     // the other collider
    glm::vec3 relativeVelocity{0.f};  // the receiver's body velocity minus the other's, before impact
    glm::vec3 point{0.f};             // where the two touched (world space; enter only)
    glm::vec3 normal{0.f};            // unit, from the other collider towards the receiver (enter only)
};

}  // namespace engine
