// The level driver's rate link: the store app's details page of this app, opened only for a well-formed
// package identifier (the links themselves: tests/engine/platform/store_links_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/kits/builtin.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/platform/store_links.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/registry.h"
#include "game_world.h"

namespace {

// The world is built in controller() and not in SetUp, because a test first puts its values into
// `settings`. Each call makes a new world with a fresh driver, so the device's list of opened
// links starts empty again, while `settings` carries over from one call to the next.
struct RateUs : ::testing::Test, gametest::GameWorld {
    void SetUp() override {}
    game::GameController& controller() {
        makeWorld(".");
        return world->objects().addComponent<game::GameController>(world->objects().createObject("GamePlay"));
    }
};

TEST_F(RateUs, OpensTheStorePageOfTheApp) {
    settings.set("app.packageName", "com.patrol.game");
    controller().rateus();
    EXPECT_EQ(world->device().openedUrls(), std::vector<std::string>{"market://details?id=com.patrol.game"});

    // The package name set above still holds; only the base link changes. The identifier is joined
    // to it as `?id=`, and the list has one entry because this is a new world.
    settings.set("store.appDetailsLink", "https://store.example/details");
    controller().rateus();
    EXPECT_EQ(world->device().openedUrls(),
              std::vector<std::string>{"https://store.example/details?id=com.patrol.game"});
}

TEST_F(RateUs, AMalformedIdentifierIsLoggedNotOpened) {
    for (const char* id : {"", "com.patrol\x01;rm", "x"}) {
        // The captured log belongs to the fixture, not to the world, so it is emptied for each
        // identifier; otherwise the count of one line below would fail in the second round.
        lines.clear();
        // An empty identifier is not stored, so that round runs on what `settings` already holds
        // and must come before the rounds that store one.
        if (*id) settings.set("app.packageName", id);
        controller().rateus();
        EXPECT_TRUE(world->device().openedUrls().empty()) << id;
        ASSERT_EQ(lines.lines().size(), 1u) << id;
        EXPECT_NE(lines.lines()[0].text.find("not a well-formed package identifier"), std::string::npos);
        EXPECT_EQ(lines.lines()[0].text.find('\x01'), std::string::npos)
            << "unprintable characters are masked";
    }
}

// What the installation ships with builds every store link the game and its front end open.
TEST(StoreLinksOfTheInstallation, AreAllSound) {
    engine::DevLog log;
    // Three steps up from this source file: tests/game, tests, then the root that holds content.
    const std::string content =
        (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content").string();
    const engine::AppSettings settings = engine::AppSettings::load(content, "", log);
    engine::StoreLinks links(settings);
    EXPECT_EQ(links.appDetails().url, "market://details?id=com.example.patrol") << links.appDetails().error;
    EXPECT_EQ(links.appPage().url, "https://store.example.com/store/apps/details?id=com.example.patrol")
        << links.appPage().error;
    EXPECT_EQ(links.makerPage().url, "https://store.example.com/store/apps/developer?id=Example%20Studio")
        << links.makerPage().error;
}

}  // namespace
