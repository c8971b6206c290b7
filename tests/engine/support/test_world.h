#pragma once
// The test world, for the engine's tests and (extended with the game's types, tests/game/game_world.h)
// for the game's: its own registry, an in-memory log with its record, in-memory stored settings,
// installation settings, and a world made on demand.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/app_settings.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"

namespace enginetest {

// Owns everything a world needs; build the registry first, then call makeWorld().
struct TestWorld {
    engine::Registry registry;
    engine::DevLog log;
    engine::MemorySink lines;
    engine::MemoryPrefs prefs;
    engine::AppSettings settings;  // empty unless a test fills it
    std::unique_ptr<engine::World> world;

    // `content`: the folder makeWorld() reads scenes from when it is given none.
    explicit TestWorld(std::string content = PATROL_TEST_DIR "/fixture/content")
        : content_(std::move(content)) {
        log.addSink(&lines);
    }
    // A new run (the previous one ends first), reading scenes from `contentDir`.
    engine::World& makeWorld() { return makeWorld(content_); }
    engine::World& makeWorld(std::string contentDir) {
        world.reset();
        world = std::make_unique<engine::World>(
            engine::WorldServices{registry, log, prefs, std::move(contentDir), &settings});
        return *world;
    }
    bool logged(std::string_view text) const {
        for (auto& l : lines.lines())
            if (l.text == text) return true;
        return false;
    }

private:
    std::string content_;
};

}  // namespace enginetest
