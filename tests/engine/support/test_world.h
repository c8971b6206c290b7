#pragma once
// A world for engine tests: its own registry, an in-memory log and in-memory settings.
#include <string>

#include "engine/runtime/world.h"
#include "engine/platform/prefs.h"

namespace enginetest {

// Owns everything a world needs; build the registry first, then call makeWorld().
struct TestWorld {
    engine::Registry registry;
    engine::DevLog log;
    engine::MemorySink lines;
    engine::MemoryPrefs prefs;
    std::unique_ptr<engine::World> world;

    TestWorld() { log.addSink(&lines); }
    engine::World& makeWorld(std::string contentDir = PATROL_TEST_DIR "/fixture/content") {
        world.reset();
        world = std::make_unique<engine::World>(engine::WorldServices{registry, log, prefs, std::move(contentDir)});
        return *world;
    }
    bool logged(std::string_view text) const {
        for (auto& l : lines.lines())
            if (l.text == text) return true;
        return false;
    }
};

}  // namespace enginetest
