#pragma once
// Rigidbody: marks an object as moved by the physics step, and makes its colliders able to raise events.
//
// The step integrates the velocity of every non-kinematic body that is enabled and active in the
// hierarchy: position += velocity × fixed step, after velocity.y -= 9.81 × fixed step when useGravity
// is set. There is no contact response: bodies pass through each other and through the ground, so
// gravity is off unless the scene asks for it. Kinematic bodies are moved by code (tweens, the vehicle
// kit) and still take part in trigger events.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1.f;
    glm::vec3 velocity{0.f};

    // Changes the velocity by force × fixed step / mass, as one step of a constant force would.
    void addForce(glm::vec3 force);

    static void describe(Describe<Rigidbody>& d) {
        d.field("isKinematic", &Rigidbody::isKinematic)
            .field("useGravity", &Rigidbody::useGravity)
            .field("mass", &Rigidbody::mass)
            .field("velocity", &Rigidbody::velocity);
    }

};

}  // namespace engine
