// The stop and enter-car buttons of the checkpoint levels: with patrol car 1 or 2 chosen, reaching a
// vehicle points "carstop" at the patrol car and reaching the car's entry trigger points "entercar" at
// the officer; with car 0 both keep the target the scene gives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/kits/builtin.h"
#include "engine/kits/ui/button.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game/state/game_manager.h"
#include "game_world.h"

namespace {

using gametest::contentDir;

struct Checkpoint : ::testing::Test, gametest::GameWorld {
    void SetUp() override {}
    void play(int level, int car) {
        world.reset();
        makeWorld();
        prefs.setInt("FIRSTTIME", 0);
        game::GameManager::Instance().i_CurrentLevel = level;
        game::GameManager::Instance().carsno = car;
        std::string why;
        ASSERT_TRUE(world->scenes().loadNow(2, why)) << why;
        world->frame();
    }
    engine::GameObject named(std::string_view name) { return world->objects().findAny(name); }
    engine::Collider& collider(engine::GameObject o) { return *o.tryGet<engine::Collider>(); }
};

TEST_F(Checkpoint, ButtonsArePointedAtTheirReceiversForCarsOneAndTwo) {
    for (int car : {0, 1, 2}) {
        play(2, car);
        engine::GameObject elsewhere = named("GamePlay");
        engine::GameObject patrolCar = named("Model_Cars_SUV"), officer = named("walk animation -2");
        auto& stop = named("carstop").get<engine::Button>();
        auto& enter = named("entercar").get<engine::Button>();
        stop.target = elsewhere;
        enter.target = elsewhere;

        engine::GameObject car11 = world->objects().find("Level2").child("Car11");
        world->physics().triggerEnter(patrolCar, collider(car11));
        EXPECT_EQ(stop.target, car == 0 ? elsewhere : patrolCar) << "car " << car;

        const char* triggers[] = {"EnterCarTrigger", "EnterCarTrigger1", "EnterCarTrigger2"};
        world->physics().triggerEnter(officer, collider(named(triggers[car])));
        EXPECT_EQ(enter.target, car == 0 ? elsewhere : officer) << "car " << car;
        EXPECT_EQ(game::GameManager::Instance().i, 6);
    }
}

}  // namespace
