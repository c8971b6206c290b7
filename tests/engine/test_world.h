#pragma once
// A world for engine tests: its own registry, an in-memory log and settings held in a map.
#include <map>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/prefs.h"

namespace enginetest {

class MapPrefs final : public engine::Prefs {
public:
    bool hasKey(std::string_view k) const override { return ints.count(std::string(k)) || floats.count(std::string(k)); }
    int getInt(std::string_view k, int d) const override {
        auto it = ints.find(std::string(k));
        return it == ints.end() ? d : it->second;
    }
    void setInt(std::string_view k, int v) override { ints[std::string(k)] = v; }
    float getFloat(std::string_view k, float d) const override {
        auto it = floats.find(std::string(k));
        return it == floats.end() ? d : it->second;
    }
    void setFloat(std::string_view k, float v) override { floats[std::string(k)] = v; }
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
};

// Owns everything a world needs; build the registry first, then call makeWorld().
struct TestWorld {
    engine::Registry registry;
    engine::DevLog log;
    engine::MemorySink lines;
    MapPrefs prefs;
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
