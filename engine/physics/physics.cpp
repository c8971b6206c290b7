// Placeholder until physics lands.
#include "engine/physics/physics.h"
namespace engine {
Physics::Physics(World&) {}
Physics::~Physics() = default;
void Physics::step() {}
}  // namespace engine
