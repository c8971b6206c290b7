/*
 * Makes physics backends by name, with null for a name it does not know; the list of names and the
 * comparisons in the factory must agree.
 */
#include "engine/physics/backend.h"

#include "engine/physics/bullet/bullet_backend.h"
#include "engine/physics/overlap_backend.h"

namespace engine {

std::vector<std::string> physicsBackendNames() {
    return {"overlap", "bullet"};
}

std::unique_ptr<PhysicsBackend> makePhysicsBackend(const std::string& name) {
    if (name == "overlap") return std::make_unique<OverlapBackend>();
    if (name == "bullet") return std::make_unique<BulletBackend>();
    return nullptr;
}

std::string defaultPhysicsBackend() {
    return "bullet";
}

}  // namespace engine
