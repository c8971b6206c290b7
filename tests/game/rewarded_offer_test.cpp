// The rewarded offer's actions, which the ad manager keeps beyond the scene that gave them, on the real
// content.
#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/app_settings.h"
#include "engine/scene/scene_manager.h"
#include "game/level/game_controller.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"
#include "game_world.h"

using game::GameManager;

namespace {

using gametest::contentDir;

struct Gameplay : ::testing::Test, gametest::GameWorld {
    void SetUp() override {
        settings = engine::AppSettings::load(contentDir, "", log);
        prefs.setInt("FIRSTTIME", 0);  // no controls tutorial
    }
    void startLevel(int level) {
        makeWorld();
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
