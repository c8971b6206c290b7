#pragma once
// What a game test needs to run the game's behaviours: the engine's test world (its log and record,
// stored and installation settings) with the engine's and the game's types registered, its worlds
// made over the real content (or another content folder).
#include <string>

#include "engine/kits/builtin.h"
#include "game/registry.h"
#include "tests/engine/support/test_world.h"

namespace gametest {

inline const std::string contentDir = PATROL_SOURCE_DIR "/content";

struct GameWorld : enginetest::TestWorld {
    GameWorld() : TestWorld(contentDir) {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
    }
};

}  // namespace gametest
