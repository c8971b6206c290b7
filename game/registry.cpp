#include "game/registry.h"

namespace game {

void registerAll(engine::Registry& /*registry*/) {}

}  // namespace game
