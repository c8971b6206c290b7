#include "engine/physics/backend.h"

#include "engine/physics/overlap_backend.h"

namespace engine {

std::vector<std::string> physicsBackendNames() { return {"overlap"}; }

std::unique_ptr<PhysicsBackend> makePhysicsBackend(const std::string& name) {
    if (name == "overlap") return std::make_unique<OverlapBackend>();
    return nullptr;
}

std::string defaultPhysicsBackend() { return "overlap"; }

}  // namespace engine
