#pragma once
#include "engine/core/registry.h"

namespace game {

// Registers every behaviour type of the game, once.
void registerAll(engine::Registry& registry);

}  // namespace game
