// What the main menu asks of the device (no screen sleep, quitting) and how a menu scene without its ad
// manager is reported rather than run on.
#include "game/frontend/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/kits/analytics/analytics.h"
#include "engine/kits/builtin.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game_world.h"

namespace {

using gametest::contentDir;

// Puts the stored and installation settings in place, then makes a world over the real content and
// loads scene 0, the menu. No frame is run here: the behaviours' start callbacks wait for the
// first one, so a test can still change the scene beforehand. Tests then press the menu's buttons
// through its instance and judge the outcome by the device, the delivered analytics and the errors
// in the log.
struct Menu : ::testing::Test, gametest::GameWorld {
    void SetUp() override {
        prefs.setInt("FIRSTTIMEOPENING", 0);
        settings = engine::AppSettings::load(contentDir, "", log);
        makeWorld();
        std::string why;
        ASSERT_TRUE(world->scenes().loadNow(0, why)) << why;
    }
    // Collects from the whole log since the fixture began, so counts are cumulative and in the
    // order logged.
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& l : lines.lines())
            if (l.level == engine::LogLevel::Error) out.push_back(l.text);
        return out;
    }
};

}  // namespace

TEST_F(Menu, KeepsTheScreenOnAndQuitsOnlyOnYes) {
    world->frame();
    EXPECT_EQ(world->device().sleepTimeout(), engine::Device::NeverSleep);
    game::MainMenu* menu = game::MainMenu::instance();
    ASSERT_NE(menu, nullptr);
    // Opening the exit prompt and answering no must leave the quit request unset; only then does
    // yes prove anything.
    menu->ExitButton();
    menu->quit_No();
    EXPECT_FALSE(world->device().quitRequested());
    menu->quit_Yes();
    EXPECT_TRUE(world->device().quitRequested());
    ASSERT_FALSE(engine::analytics(*world).delivered().empty());
    EXPECT_EQ(engine::analytics(*world).delivered().back().name, "MainMenu");
    // Adds a failure for each logged error, so its text appears in the report.
    for (auto& e : errors()) ADD_FAILURE() << e;
}

TEST_F(Menu, WithoutItsAdManagerTheStartIsReportedAndStopsThere) {
    prefs.setInt("ConsentSet", 1);
    // Has to come before the first frame, when the starts run and miss the manager.
    world->objects().findAny("MobAdsNetwork").setActive(false);
    world->frame();
    auto faults = errors();
    // Stops the test unless there are exactly two, as both are indexed below; the menu's fault
    // must be logged first.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("MainMenu.start"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("ConcentAndPolicy.start"), std::string::npos) << faults[1];
    // The steps before the fault stay done: the buttons fly in.
    for (int n = 0; n < 120; ++n) world->frame();
    EXPECT_FLOAT_EQ(world->objects().findAny("BtnPlay").transform().position().x, 0.f);
    // Still the same two: the failed starts are not tried again, and the later frames add no
    // errors.
    EXPECT_EQ(errors().size(), 2u);
}
