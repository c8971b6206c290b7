// The shared game state's three ways out of a level, and the stored-flag rule.
#include "game/state/game_manager.h"

#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "game/state/app_constants.h"
#include "game_world.h"

using game::GameManager;

namespace {

// A run of the game's types, with no scene.
struct GameRun : gametest::GameWorld {
    // Each construction makes a new world and so begins a new run; construct one before calling
    // GameManager::Instance().
    GameRun() { makeWorld("."); }
};

// Every mission field set away from what any reset writes.
void dirty(GameManager& g, int level) {
    // The level is the case's input, not a spoiled value: replayReset chooses what to write by it.
    g.i_CurrentLevel = level;
    // ARROW starts true, so an expected true means the reset left it alone; of the cases below
    // only the replay of level 5 clears it.
    g.b_IsTimeEnable = g.b_IsDialogOpened = g.gameover = g.gamewin = g.pause = g.crash = g.ARROW = true;
    g.a = 3;
    g.b = g.che = g.ok = 2;
    g.second = g.third = g.four = 2.f;
    g.first = g.y = 5;
    g.i = 6;
    g.carsno = 2;
}

}  // namespace

TEST(GameManager, OneRecordPerRunCreatedOnFirstUse) {
    GameRun run;
    GameManager& g = GameManager::Instance();
    EXPECT_EQ(&g, &GameManager::Instance());
    // Any value but the starting 1 would do. Reading 1 after the new run shows a fresh record,
    // which comparing addresses could not, as memory may be reused.
    g.i_CurrentLevel = 5;
    GameRun next;  // a new run has a new record
    EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 1);
}

TEST(GameManager, TheThreeResetsDifferAsThePlayerLeaves) {
    GameRun run;
    GameManager& g = GameManager::Instance();

    // Holds the level to start from and the fields on which the resets disagree; what they all
    // write alike is asserted directly in the loop. The member pointer lets one loop run all
    // three.
    struct Expect {
        const char* name;
        void (GameManager::*reset)();
        int level;
        bool dialogOpened;
        int a, i, carsno, levelAfter;
        bool arrow;
    };
    // From dirty()'s i of 6, a replay writes 1 for levels 7, 8 and 9 but 0 for 3 and 5.
    // nextLevelReset keeps the open dialog and a at 3, and does not advance the level itself: 3
    // stays 3. Only menuReset puts carsno back to 0.
    const Expect cases[] = {
        {"replay level 3", &GameManager::replayReset, 3, false, 1, 0, 2, 3, true},
        {"replay level 5", &GameManager::replayReset, 5, false, 1, 0, 2, 5, false},
        {"replay level 7", &GameManager::replayReset, 7, false, 1, 1, 2, 7, true},
        {"replay level 8", &GameManager::replayReset, 8, false, 1, 1, 2, 8, true},
        {"replay level 9", &GameManager::replayReset, 9, false, 1, 1, 2, 9, true},
        {"next level from 3", &GameManager::nextLevelReset, 3, true, 3, 0, 2, 3, true},
        {"next level from 5", &GameManager::nextLevelReset, 5, true, 3, 0, 2, 5, true},
        {"menu from 8", &GameManager::menuReset, 8, false, 1, 0, 0, 8, true},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one record, so it is spoiled again each time; otherwise values written
        // by the previous reset would hide a field this one misses.
        dirty(g, c.level);
        (g.*c.reset)();
        EXPECT_FALSE(g.b_IsTimeEnable);
        EXPECT_FALSE(g.gameover || g.gamewin || g.pause || g.crash);
        EXPECT_EQ(g.b, 1);
        EXPECT_EQ(g.che, 1);
        EXPECT_EQ(g.ok, 1);
        EXPECT_EQ(g.second, 1.f);
        EXPECT_EQ(g.third, 1.f);
        EXPECT_EQ(g.four, 1.f);
        EXPECT_EQ(g.first, 0);
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(g.b_IsDialogOpened, c.dialogOpened);
        EXPECT_EQ(g.a, c.a);
        EXPECT_EQ(g.i, c.i);
        EXPECT_EQ(g.carsno, c.carsno);
        EXPECT_EQ(g.i_CurrentLevel, c.levelAfter);
        EXPECT_EQ(g.ARROW, c.arrow);
    }
}

TEST(StoredFlags, OnlyOneReadsTrue) {
    engine::MemoryPrefs prefs;
    EXPECT_FALSE(game::getFlag(prefs, "LEVEL_4_LOCKED")) << "absent reads false";
    // 2, -1 and 100 tell "equals 1" from "is not zero", which would read them as true.
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {100, false}};
    for (auto [stored, reads] : cases) {
        prefs.setInt("LEVEL_4_LOCKED", stored);
        EXPECT_EQ(game::getFlag(prefs, "LEVEL_4_LOCKED"), reads) << stored;
    }
    // Reading the raw integer under the literal key checks both the key levelLockKey builds for 10
    // and that flags are stored as 1 and 0.
    game::setFlag(prefs, game::levelLockKey(10), true);
    EXPECT_EQ(prefs.getInt("LEVEL_10_LOCKED"), 1);
    game::setFlag(prefs, game::levelLockKey(10), false);
    EXPECT_EQ(prefs.getInt("LEVEL_10_LOCKED"), 0);
}
