#pragma once
// Rigidbody: makes its object a body of the physics world, moved by the physics step, and makes its
// colliders (its own and its children's) able to raise events.
//
// A body that is not kinematic is dynamic: the step moves it by its velocity and angular velocity,
// after gravity (when useGravity is set), drag and the frozen axes, and then writes its object's
// world position and rotation back; what the backend does on contact is the backend's (see backend.h:
// the overlap backend lets bodies pass through each other). Setting the object's transform from code
// teleports the body there; setting `velocity` or `angularVelocity` replaces the body's. After each
// step both fields hold the body's velocities.
//
// A kinematic body, or a disabled Rigidbody, is moved by code only (tweens, path movers): the step
// follows its transform, pushes dynamic bodies out of its way, and raises its trigger events.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1.f;  // kg; a dynamic body needs more than 0
    float drag = 0.f;  // slows the velocity by this fraction per second
    float angularDrag = 0.05f;
    glm::vec3 velocity{0.f};         // m/s, world space
    glm::vec3 angularVelocity{0.f};  // rad/s about the world axes
    // World axes the step may not move the body along, or turn it about.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    // Changes the velocity by force × fixed step / mass, as one step of a constant force would.
    void addForce(glm::vec3 force);

    // A dynamic body without a mass above 0, a negative drag: `patrol check` names the field. (The step
    // moves a massless dynamic body as kinematic, with an error line.)
    static ValueProblems problems(const Rigidbody& b);

    static void describe(Describe<Rigidbody>& d) {
        d.field("isKinematic", &Rigidbody::isKinematic)
            .field("useGravity", &Rigidbody::useGravity)
            .field("mass", &Rigidbody::mass)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("velocity", &Rigidbody::velocity)
            .field("angularVelocity", &Rigidbody::angularVelocity)
            .field("freezePositionX", &Rigidbody::freezePositionX)
            .field("freezePositionY", &Rigidbody::freezePositionY)
            .field("freezePositionZ", &Rigidbody::freezePositionZ)
            .field("freezeRotationX", &Rigidbody::freezeRotationX)
            .field("freezeRotationY", &Rigidbody::freezeRotationY)
            .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
            .check(&Rigidbody::problems);
    }

private:
    friend class PhysicsInternal;
    uint64_t syncStamp_ = 0;  // the physics step's bookkeeping
    int syncWant_ = -1;
};

}  // namespace engine
