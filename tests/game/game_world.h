#pragma once
// What a game test needs to run the game's behaviours: the engine's and the game's types registered, an
// in-memory development log with its record, in-memory stored settings, installation settings, and a
// world made on demand over the real content (or another content folder).
#include <memory>
#include <string>
#include <string_view>

#include "engine/kits/builtin.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/registry.h"

namespace gametest {

inline const std::string contentDir = PATROL_SOURCE_DIR "/content";

struct GameWorld {
    engine::Registry registry;
    engine::DevLog log;
    engine::MemorySink lines;
    engine::MemoryPrefs prefs;
    engine::AppSettings settings;
    std::unique_ptr<engine::World> world;

    GameWorld() {
        log.addSink(&lines);
        engine::registerBuiltins(registry);
        game::registerAll(registry);
    }
    // A new run (the previous one ends first), reading scenes from `content`.
    engine::World& makeWorld(const std::string& content = contentDir) {
        world.reset();
        world = std::make_unique<engine::World>(engine::WorldServices{registry, log, prefs, content, &settings});
        return *world;
    }
    bool logged(std::string_view text) const {
        for (const auto& l : lines.lines())
            if (l.text == text) return true;
        return false;
    }
};

}  // namespace gametest
