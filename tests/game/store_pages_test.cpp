// The pages the front end opens, built from the installation's settings; a page with a part that is not
// well formed is reported and never handed to the device.
#include "game/frontend/store_pages.h"

#include <gtest/gtest.h>

#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "game_world.h"

namespace {

// Builds settings in memory, without reading an installation. Setting a key again replaces its
// value, which the tests below use to change one part of a good set.
engine::AppSettings settingsOf(std::initializer_list<std::pair<const char*, const char*>> values) {
    engine::AppSettings s;
    for (auto [k, v] : values) s.set(k, v);
    return s;
}

}  // namespace

TEST(StorePages, BuiltFromTheSettings) {
    const engine::AppSettings s = settingsOf({{"app.packageName", "com.example.patrol"},
                                              {"store.webAddress", "https://store.example.com"},
                                              {"maker.developerName", "Example Studio"},
                                              {"privacy.url", "https://www.example.com/patrol/privacy"}});
    EXPECT_EQ(game::storeAppPage(s).url,
              "https://store.example.com/store/apps/details?id=com.example.patrol");
    EXPECT_EQ(game::storeDeveloperPage(s).url,
              "https://store.example.com/store/apps/developer?id=Example%20Studio");
    EXPECT_EQ(game::privacyPage(s).url, "https://www.example.com/patrol/privacy");

    // A copy, so the changes below leave `s` as it was.
    engine::AppSettings other = s;
    // The address now ends in a slash; the expected links still have just one before `store`.
    other.set("store.webAddress", "https://shop.example.org/");
    // The name is written as UTF-8 bytes. The literal is split after \x9f because a hex escape
    // takes in every hex digit that follows, and the next letter is an `e`.
    other.set("maker.developerName",
              "Gr\xc3\xb6\xc3\x9f"
              "e & S\xc3\xb6hne/Games?x=1");
    EXPECT_EQ(game::storeAppPage(other).url,
              "https://shop.example.org/store/apps/details?id=com.example.patrol");
    // Each byte outside plain ASCII is escaped by itself, so ö (C3 B6) becomes %C3%B6. The space,
    // `&`, `/`, `?` and `=` are escaped too (%20, %26, %2F, %3F, %3D), which keeps the whole name
    // inside the one `id` value.
    EXPECT_EQ(game::storeDeveloperPage(other).url,
              "https://shop.example.org/store/apps/"
              "developer?id=Gr%C3%B6%C3%9Fe%20%26%20S%C3%B6hne%2FGames%3Fx%3D1");
}

TEST(StorePages, MalformedPartsAreRefusedNamingTheSetting) {
    // One bad value for one setting, the page built from it, and the setting the fault has to
    // name.
    struct Case {
        const char* key;
        const char* value;
        game::WebPage (*page)(const engine::AppSettings&);
        const char* setting;
    };
    // An address that already has a query is refused as well, since the page adds its own path and
    // `?id=` after it.
    const Case cases[] = {
        {"store.webAddress", "javascript:alert(1)", game::storeAppPage, "store.webAddress"},
        {"store.webAddress", "market://details", game::storeDeveloperPage, "store.webAddress"},
        {"store.webAddress", "https://store.example.com/x?hl=en", game::storeAppPage, "store.webAddress"},
        {"store.webAddress", "https://store example.com", game::storeAppPage, "store.webAddress"},
        {"store.webAddress", "", game::storeAppPage, "store.webAddress"},
        {"app.packageName", "com.example patrol", game::storeAppPage, "app.packageName"},
        {"app.packageName", "com.example&id=x", game::storeAppPage, "app.packageName"},
        {"maker.developerName", "", game::storeDeveloperPage, "maker.developerName"},
        {"privacy.url", "file:///etc/passwd", game::privacyPage, "privacy.url"},
        {"privacy.url", "https://www.example.com/a b", game::privacyPage, "privacy.url"},
        {"privacy.url", "https://x.example/\n", game::privacyPage, "privacy.url"},
    };
    for (const Case& c : cases) {
        // Every round starts from settings that are all good and spoils one, so an empty link can
        // only come from that value.
        engine::AppSettings s = settingsOf({{"app.packageName", "com.example.patrol"},
                                            {"store.webAddress", "https://store.example.com"},
                                            {"maker.developerName", "Example Studio"},
                                            {"privacy.url", "https://www.example.com/patrol/privacy"}});
        s.set(c.key, c.value);
        game::WebPage page = c.page(s);
        EXPECT_TRUE(page.url.empty()) << c.key << " = " << c.value;
        // The fault names the key in a fixed form, for example `(setting privacy.url)`, so whoever
        // reads the log knows which entry to correct.
        EXPECT_NE(page.fault.find(std::string("(setting ") + c.setting + ")"), std::string::npos)
            << page.fault;
        // This matters for the privacy address that ends in a line feed: the fault must stay on
        // one line.
        EXPECT_EQ(page.fault.find('\n'), std::string::npos) << "unprintable characters are masked";
    }
}

// Uses the world helper directly instead of a fixture; no scene is loaded, as openPage needs only
// the device and the log.
TEST(StorePages, OnlyAGoodPageReachesTheDevice) {
    gametest::GameWorld run;
    engine::World& world = run.makeWorld(".");
    const engine::MemorySink& lines = run.lines;

    // A page is a link followed by a fault. Here the link is empty, so the fault is logged as an
    // error after the caller's name and a colon, and the device is left alone.
    game::openPage(world, "RateBtnUp", {{}, "the package identifier is not well formed"});
    EXPECT_TRUE(world.device().openedUrls().empty());
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(lines.lines()[0].text, "RateBtnUp: the package identifier is not well formed");

    game::openPage(world, "FunBtnUp",
                   {"https://store.example.com/store/apps/developer?id=Example%20Studio", {}});
    EXPECT_EQ(world.device().openedUrls(),
              std::vector<std::string>{"https://store.example.com/store/apps/developer?id=Example%20Studio"});
    // Still the one line from the refused page: opening a good one logs nothing.
    EXPECT_EQ(lines.lines().size(), 1u);
}
