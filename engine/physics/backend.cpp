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

// The game's scenes and scenarios were made for contacts that push nothing (the vehicle kit moves its
// car by hand, scenarios slide trucks without friction), so they stay on the overlap backend until
// the vehicle kit drives through Bullet.
std::string defaultPhysicsBackend() {
    return "overlap";
}

}  // namespace engine
