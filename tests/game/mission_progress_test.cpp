// Mission progress on the real content where a scenario cannot look: the minimap markers that stops and
// rammed vehicles take off the map, and the rewarded offer's actions outliving the scene that made them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine/kits/builtin.h"
#include "engine/runtime/world.h"
#include "engine/kits/minimap/minimap_marker.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/prefs.h"
#include "engine/scene/scene_manager.h"
#include "game/level/game_controller.h"
#include "game/missions/game_win.h"
#include "game/registry.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

using game::GameManager;

namespace {

const std::string contentDir =
    (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content").string();

struct Gameplay : ::testing::Test {
    engine::Registry registry;
    engine::DevLog log;
    engine::MemorySink lines;
    engine::MemoryPrefs prefs;
    engine::AppSettings settings;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        log.addSink(&lines);
        engine::registerBuiltins(registry);
        game::registerAll(registry);
        settings = engine::AppSettings::load(contentDir, "", log);
        prefs.setInt("FIRSTTIME", 0);  // no controls tutorial
    }
    void startLevel(int level) {
        world = std::make_unique<engine::World>(
            engine::WorldServices{registry, log, prefs, contentDir, &settings});
        GameManager::Instance().i_CurrentLevel = level;
        load();
    }
    void load() {
        std::string why;
        ASSERT_TRUE(world->scenes().loadNow(2, why)) << why;
        world->frame();
    }
    void run(double seconds) {
        for (int n = static_cast<int>(seconds * 60 + 0.5); n > 0; --n) world->frame();
    }
    engine::GameObject object(const char* name) { return world->objects().findAny(name); }
    void enter(const char* target, const char* other) {
        world->physics().triggerEnter(object(target), object(other).get<engine::Collider>());
    }
    void ram(const char* car, int times) {
        for (int n = 0; n < times; ++n) {
            engine::GameObject hit = object(car);
            world->physics().collisionEnter(object("Model_Cars_SUV"), engine::Collision{hit, &hit.get<engine::Collider>()});
        }
    }
    bool hasMarker(const char* name) { return object(name).tryGet<engine::MinimapMarker>() != nullptr; }
    // Faults caught at the callback boundary: "<object>: <Behaviour>.<callback>: <what>".
    int faults() {
        static const std::regex fault(R"(^[^:]+: \w+\.\w+: .*)");
        int n = 0;
        for (auto& l : lines.lines())
            if (l.level == engine::LogLevel::Error && std::regex_match(l.text, fault)) {
                ADD_FAILURE() << l.text;
                ++n;
            }
        return n;
    }
};

}  // namespace

TEST_F(Gameplay, EachLevelEightStopTakesItsOwnMarkerOffTheMap) {
    startLevel(8);
    ASSERT_TRUE(hasMarker("9"));
    ASSERT_TRUE(hasMarker("10"));
    enter("Model_Sedan", "Collider8");
    world->frame();
    EXPECT_FALSE(hasMarker("9"));
    EXPECT_TRUE(hasMarker("10"));
    enter("Model_Sedan", "Collider81");
    world->frame();
    EXPECT_FALSE(hasMarker("10"));
    EXPECT_EQ(GameManager::Instance().y, 2);
    EXPECT_EQ(game::GameWin::instance()->Lap, 2);
    EXPECT_EQ(faults(), 0);
}

TEST_F(Gameplay, AStoppedVehicleLeavesTheMapAndTheOthersStayOnIt) {
    startLevel(3);
    ram("Car2", 3);
    world->frame();
    EXPECT_TRUE(hasMarker("3-2"));
    ram("Car2", 1);
    world->frame();
    world->frame();
    EXPECT_FALSE(hasMarker("3-2"));
    EXPECT_TRUE(hasMarker("3-1"));
    EXPECT_TRUE(hasMarker("3-3"));
    // The stopped vehicle touched again: its marker is already gone and nothing faults.
    ram("Car2", 4);
    world->frame();
    EXPECT_EQ(faults(), 0);
}

// The ad manager lives on across scene loads and keeps the offer's actions until the next offer: a
// callback for the level driver of a scene that has since been reloaded must reach nothing.
TEST_F(Gameplay, TheOffersActionsDoNotOutliveItsScene) {
    startLevel(1);
    auto& gm = GameManager::Instance();
    gm.f_Munites = 0;
    gm.f_Seconds = 20;
    world->frame();
    game::GameController::instance()->WatchVideo();
    auto* ads = game::MobAdsNetwork::instance();
    ASSERT_TRUE(ads && ads->successAction && ads->failAction);

    world->clock().setTimeScale(1);
    load();  // a replay: a fresh level driver, the same ad manager
    run(0.1);
    const float minutes = gm.f_Munites;
    ads->successAction();
    ads->failAction();
    run(1);
    EXPECT_EQ(gm.f_Munites, minutes);
    EXPECT_FALSE(object("youAreRewarded").activeSelf());
    EXPECT_FALSE(object("CheckInternet").activeSelf());
    EXPECT_EQ(world->clock().timeScale(), 1.f);
    EXPECT_EQ(faults(), 0);
}
