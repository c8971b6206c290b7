// The plain level list on a small fixture of three scenes (tests/game/fixture): lock markers from the
// stored flags, a level started only when unlocked, and the back key to the scene before.
#include "game/frontend/selection_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/kits/builtin.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/contract.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game/state/game_manager.h"
#include "game_world.h"

namespace {

const std::string fixtureDir =
    (std::filesystem::path(__FILE__).parent_path() / "fixture" / "content").string();

struct LevelList : ::testing::Test, gametest::GameWorld {
    void SetUp() override { makeWorld(fixtureDir); }
    void open(int scene) {
        std::string why;
        ASSERT_TRUE(world->scenes().loadNow(scene, why)) << why;
        world->frame();
    }
    bool shown(const std::string& name) { return world->objects().findAny(name).activeSelf(); }
    void loadNextLevel(int level) {
        engine::Value arg{engine::ValueKind::Int, int64_t{level}};
        ASSERT_EQ(world->objects().sendMessage(world->objects().findAny("Levels"), "LoadNextlevel", &arg), 1);
    }
    size_t errors() {
        size_t n = 0;
        for (auto& l : lines.lines()) n += l.level == engine::LogLevel::Error;
        return n;
    }
};

}  // namespace

TEST_F(LevelList, TheFixtureHoldsAgainstTheCode) {
    auto breaks = engine::checkContent(fixtureDir, registry, log);
    for (auto& b : breaks) ADD_FAILURE() << b.text();
}

TEST_F(LevelList, OnlyUnlockedLevelsLoseTheirMarkers) {
    // Level 5 has no key at all, and level 4 holds a value other than 1: both read unlocked.
    prefs.setInt("LEVEL_2_LOCKED", 0);
    prefs.setInt("LEVEL_3_LOCKED", 1);
    prefs.setInt("LEVEL_4_LOCKED", 2);
    prefs.setInt("LEVEL_6_LOCKED", 1);
    prefs.setInt("LEVEL_7_LOCKED", 0);
    prefs.setInt("LEVEL_8_LOCKED", 1);
    open(1);
    const struct {
        int level;
        bool marked;
    } expected[] = {{2, false}, {3, true}, {4, false}, {5, false}, {6, true}, {7, false}, {8, true}};
    for (auto e : expected)
        EXPECT_EQ(shown("Lock" + std::to_string(e.level)), e.marked) << "level " << e.level;
}

TEST_F(LevelList, ALockedLevelStartsNothing) {
    for (int L = 2; L <= 8; ++L) prefs.setInt("LEVEL_" + std::to_string(L) + "_LOCKED", 1);
    prefs.setInt("LEVEL_3_LOCKED", 0);
    open(1);
    loadNextLevel(4);
    world->frame();
    EXPECT_EQ(world->scenes().active().name, "FixtureLevels");
    EXPECT_EQ(game::GameManager::Instance().i_CurrentLevel, 1);

    // An unlocked one is recorded and the scene after this one loads.
    loadNextLevel(3);
    EXPECT_EQ(game::GameManager::Instance().i_CurrentLevel, 3);
    world->frame();
    EXPECT_EQ(world->scenes().active().name, "FixtureLevel");
    EXPECT_EQ(world->scenes().active().buildIndex, 2);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LevelList, TheBackKeyGoesToTheSceneBefore) {
    open(1);
    world->frame();
    EXPECT_EQ(world->scenes().active().name, "FixtureLevels");
    world->input().controls().key("escape", true);  // the device back key, as the keyboard reports it
    world->frame();
    EXPECT_EQ(world->scenes().active().buildIndex, 0);

    // The first scene has none before it: holding the key there changes nothing and reports nothing.
    for (int n = 0; n < 5; ++n) world->frame();
    EXPECT_EQ(world->scenes().active().buildIndex, 0);
    EXPECT_EQ(errors(), 0u);
}
