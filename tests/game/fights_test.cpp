// The fights' extensions of the rig kit: the damage handler and the touch input under the kit's kinds,
// and the touch pass while an enemy is dying.
#include <gtest/gtest.h>

#include "engine/kits/rig/touch_input.h"
#include "game/missions/damage_handler.h"
#include "game/missions/mobile_touch_input.h"
#include "game/state/game_manager.h"
#include "game_world.h"

namespace {

// Checks that the game's classes stand in for the rig kit's, first through the registry and then
// by running frames with touches placed by hand. The touch test fills the world's touch list, runs
// a frame and reads the totals left on the component. The shared game state's ok selects between
// the normal pass and the doubled one, so the test sets it before the frames it should affect.
struct Fights : ::testing::Test, gametest::GameWorld {};

TEST_F(Fights, TheKitsKindsCreateTheGamesHandlerAndTouchInput) {
    const engine::TypeInfo* handler = registry.find("DamageHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->type, std::type_index(typeid(game::DamageHandler)));
    EXPECT_EQ(registry.infoOf<engine::DamageHandler>(), handler)
        << "the kit's own type finds the kind as it is now";
    EXPECT_TRUE(handler->isBehaviour);
    for (const char* name :
         {"health", "maxHealth", "minDieDelay", "deathEvent", "p", "check", "camer2", "plan2"})
        EXPECT_NE(handler->field(name), nullptr) << name;
    EXPECT_NE(handler->op("wait"), nullptr);
    EXPECT_NE(handler->op("Die"), nullptr);
    EXPECT_TRUE(handler->field("camer")->optional);
    // A lookup by name gives one entry even if two share the name, so the whole list is counted to
    // show that the game's kind replaced the kit's and was not added beside it.
    int kinds = 0;
    for (const auto& t : registry.types()) kinds += t->name == "DamageHandler";
    EXPECT_EQ(kinds, 1);
    EXPECT_EQ(registry.find("MobileTouchInput")->type, std::type_index(typeid(game::MobileTouchInput)));

    makeWorld();
    engine::GameObject o = world->objects().createObject("Soldier");
    const auto& made = world->objects().addComponent(o, *handler);
    EXPECT_NE(dynamic_cast<const game::DamageHandler*>(&made), nullptr);
}

TEST_F(Fights, WhileAnEnemyIsDyingEveryTouchGoesOnTwiceAsFingerMinusOne) {
    engine::World& w = makeWorld();
    engine::GameObject rig = w.objects().createObject("AdvancedPlayerMobile");
    auto& touch = w.objects().addComponent<game::MobileTouchInput>(rig);
    w.objects().flushAwake();
    auto& screen = engine::TouchScreen::of(w).touches;
    // Taken after makeWorld(), since the record belongs to the current run.
    game::GameManager& gm = game::GameManager::Instance();

    // Normal: each finger keeps its own control.
    screen = {{1, {0.2f, 0.2f}, {0, 0}, engine::TouchPhase::Began},
              {2, {0.7f, 0.5f}, {0, 0}, engine::TouchPhase::Began}};
    w.frame();
    screen = {{1, {0.2f, 0.2f}, {0, 0}, engine::TouchPhase::Stationary},
              {2, {0.8f, 0.5f}, {0.1f, 0}, engine::TouchPhase::Moved}};
    w.frame();
    // Two touches in each of two frames read 2 here, not 4: records covers the latest frame alone.
    EXPECT_EQ(touch.records, 2);
    EXPECT_FLOAT_EQ(touch.lookX, 0.1f);
    EXPECT_FLOAT_EQ(touch.moveX, 0.f);
    EXPECT_FALSE(logged("OK"));

    // `ok` 2: one id for every finger, "OK" once a touch, and the pass twice.
    gm.ok = 2;
    screen = {{1, {0.2f, 0.2f}, {0, 0}, engine::TouchPhase::Began},
              {2, {0.7f, 0.5f}, {0, 0}, engine::TouchPhase::Began}};
    w.frame();
    screen = {{2, {0.8f, 0.5f}, {0.1f, 0}, engine::TouchPhase::Moved}};
    // Drops what the landing frame logged, so that the count of "OK" below covers one frame with
    // one touch.
    lines.clear();
    w.frame();
    EXPECT_EQ(touch.records, 2) << "one touch, handed on twice";
    int oks = 0;
    for (const auto& l : lines.lines()) oks += l.text == "OK";
    EXPECT_EQ(oks, 1);
    // The finger moved 0.1 and both passes add it: 0.1 + 0.1 = 0.2.
    EXPECT_FLOAT_EQ(touch.lookX, 0.2f) << "the look finger moved twice";
    EXPECT_GT(touch.moveX, 0.f) << "and, with every finger -1, the joystick moved with it";

    // The touch list stays as it was, so the same single touch is now handed on once: 1 record
    // where ok 2 gave 2.
    gm.ok = 1;
    lines.clear();
    w.frame();
    EXPECT_EQ(touch.records, 1);
    EXPECT_FALSE(logged("OK"));
}

}  // namespace
