// The rate link: the store's app-details address for the app's package identifier, opened only for a
// well-formed identifier.
#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/runtime/world.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "game/level/game_controller.h"
#include "game/registry.h"

namespace {

TEST(StoreAppLink, WellFormedIdentifiersOnly) {
    struct Case {
        const char* id;
        bool ok;
    };
    const Case cases[] = {
        {"com.patrol.game", true},
        {"com.Police_Patrol3d.game", true},
        {"a.b", true},
        {"", false},
        {"patrol", false},             // a single segment
        {"com..patrol", false},        // an empty segment
        {".com.patrol", false},
        {"com.patrol.", false},
        {"com.3patrol", false},        // a segment starting with a digit
        {"com._patrol", false},        // ... or an underscore
        {"com.patrol game", false},    // a blank
        {"com.patrol&id=evil", false}, // query characters
        {"com.patrol/../x", false},
        {"com.patr\xc3\xb6l", false},  // letters outside ASCII
        {"com.patrol\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(game::isPackageIdentifier(c.id), c.ok) << "\"" << c.id << "\"";
}

TEST(StoreAppLink, IdGoesIntoTheQuery) {
    EXPECT_EQ(game::storeAppLink("market://details", "com.patrol.game"), "market://details?id=com.patrol.game");
    EXPECT_EQ(game::storeAppLink("https://store.example/apps/details?hl=en", "com.patrol.game"),
              "https://store.example/apps/details?hl=en&id=com.patrol.game");
    EXPECT_EQ(game::storeAppLink("market://details", "com.patrol game"), std::nullopt);
}

struct RateUs : ::testing::Test {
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
    }
    game::GameController& controller() {
        world = std::make_unique<engine::World>(engine::WorldServices{registry, log, prefs, ".", &settings});
        return world->objects().addComponent<game::GameController>(world->objects().createObject("GamePlay"));
    }
};

TEST_F(RateUs, OpensTheStorePageOfTheApp) {
    settings.set("app.packageName", "com.patrol.game");
    controller().rateus();
    EXPECT_EQ(world->device().openedUrls(), std::vector<std::string>{"market://details?id=com.patrol.game"});

    settings.set("store.appDetailsLink", "https://store.example/details");
    controller().rateus();
    EXPECT_EQ(world->device().openedUrls(), std::vector<std::string>{"https://store.example/details?id=com.patrol.game"});
}

TEST_F(RateUs, AMalformedIdentifierIsLoggedNotOpened) {
    for (const char* id : {"", "com.patrol\x01;rm", "x"}) {
        lines.clear();
        if (*id) settings.set("app.packageName", id);
        controller().rateus();
        EXPECT_TRUE(world->device().openedUrls().empty()) << id;
        ASSERT_EQ(lines.lines().size(), 1u) << id;
        EXPECT_NE(lines.lines()[0].text.find("not a well-formed package identifier"), std::string::npos);
        EXPECT_EQ(lines.lines()[0].text.find('\x01'), std::string::npos) << "unprintable characters are masked";
    }
}

}  // namespace
