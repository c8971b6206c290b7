// Store links: the store app's details page, the app's web page and the maker's page, built only from a
// well-formed package identifier and sound settings, with the values escaped into the query.
#include "engine/platform/store_links.h"

#include <gtest/gtest.h>

#include "engine/platform/app_settings.h"
#include "engine/platform/dev_log.h"
#include "engine/platform/device.h"

using engine::StoreLink;
using engine::StoreLinks;

namespace {

// The accepted rows fix the minimum at two segments parted by a dot, and show that a segment may
// start with a capital and hold digits and underscores further on.
TEST(StoreLinks, WellFormedIdentifiersOnly) {
    struct Case {
        const char* id;
        bool ok;
    };
    const Case cases[] = {
        {"com.patrol.game", true},
        {"com.Police_Patrol3d.game", true},
        {"a.b", true},
        {"", false},
        {"patrol", false},       // a single segment
        {"com..patrol", false},  // an empty segment
        {".com.patrol", false},
        {"com.patrol.", false},
        {"com.3patrol", false},         // a segment starting with a digit
        {"com._patrol", false},         // ... or an underscore
        {"com.patrol game", false},     // a blank
        {"com.patrol&id=evil", false},  // query characters
        {"com.patrol/../x", false},
        {"com.patr\xc3\xb6l", false},  // letters outside ASCII
        {"com.patrol\n", false},
    };
    // EXPECT rather than ASSERT lets the loop go on after a failing row, and the quoted id in the
    // message tells which row it was.
    for (const Case& c : cases) EXPECT_EQ(engine::isPackageIdentifier(c.id), c.ok) << "\"" << c.id << "\"";
}

TEST(StoreLinks, IdGoesIntoTheQuery) {
    engine::AppSettings settings;
    StoreLinks links(settings);
    // Without the setting the details link is the store app's own.
    EXPECT_EQ(links.appDetails("com.patrol.game").url, "market://details?id=com.patrol.game");
    // The setting changes after links was built, and the next call has to show it, so StoreLinks
    // must read the settings at call time and not copy them in its constructor.
    settings.set("store.appDetailsLink", "https://store.example/apps/details?hl=en");
    // The configured address already has a query, so the id is joined with '&'; an address without
    // one gets '?'.
    EXPECT_EQ(links.appDetails("com.patrol.game").url,
              "https://store.example/apps/details?hl=en&id=com.patrol.game");
    // A malformed identifier is refused, not escaped: the blank does not become %20, and the
    // resulting link converts to false.
    EXPECT_FALSE(links.appDetails("com.patrol game"));

    // The '&' inside the name becomes %26, since a bare one would end the id and begin another
    // query parameter.
    EXPECT_EQ(StoreLinks::withId("https://s.example/dev", "Example Studio & Co"),
              "https://s.example/dev?id=Example%20Studio%20%26%20Co");
    // The literal is split because 'd' is a hex digit and would be read as part of the \xbc
    // escape. The two UTF-8 bytes are escaped one by one, giving %C3%BC, while letters, digits and
    // "-._~" pass unchanged.
    EXPECT_EQ(engine::queryEscaped("St\xc3\xbc"
                                   "dio-1.2_~x/?#="),
              "St%C3%BCdio-1.2_~x%2F%3F%23%3D");
}

TEST(StoreLinks, TheThreeLinksFromTheSettings) {
    engine::AppSettings settings;
    settings.set("app.packageName", "com.example.patrol");
    settings.set("store.appDetailsLink", "market://details");
    settings.set("store.webAddress", "https://store.example.com/");
    settings.set("maker.developerName", "Example Studio");
    StoreLinks links(settings);

    EXPECT_EQ(links.appDetails().url, "market://details?id=com.example.patrol");
    EXPECT_EQ(links.appPage().url, "https://store.example.com/store/apps/details?id=com.example.patrol");
    // An identifier passed by the caller takes the place of app.packageName for this call.
    EXPECT_EQ(links.appPage("com.other.game").url,
              "https://store.example.com/store/apps/details?id=com.other.game");
    EXPECT_EQ(links.makerPage().url, "https://store.example.com/store/apps/developer?id=Example%20Studio");
    for (const StoreLink& l : {links.appDetails(), links.appPage(), links.makerPage()})
        EXPECT_TRUE(l.error.empty()) << l.error;
}

TEST(StoreLinks, BrokenPartsGiveAnErrorNamingTheSetting) {
    struct Case {
        const char* key;
        const char* value;  // null: the key is left out
        int link;           // 0 appDetails, 1 appPage, 2 makerPage
        const char* error;
    };
    // A missing package name is reported as a malformed "", whereas a missing web address or
    // developer name is "not set", and an empty developer name counts as missing too. The control
    // character \x01 appears as '?' in the expected message.
    const Case cases[] = {
        {"app.packageName", nullptr, 0,
         "the package identifier \"\" (setting app.packageName) is not a well-formed package identifier"},
        {"app.packageName", "com.example\x01;rm", 1,
         "the package identifier \"com.example?;rm\" (setting app.packageName) is not a well-formed package "
         "identifier"},
        {"store.appDetailsLink", "javascript:alert(1)", 0,
         "the store's details link \"javascript:alert(1)\" (setting store.appDetailsLink) is not an http, "
         "https "
         "or market address"},
        {"store.webAddress", nullptr, 1, "the store's web address (setting store.webAddress) is not set"},
        {"maker.developerName", nullptr, 2,
         "the maker's developer name (setting maker.developerName) is not set"},
        {"maker.developerName", "", 2, "the maker's developer name (setting maker.developerName) is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        engine::AppSettings settings;
        // Values under which the links work, so that the one setting a row breaks is the only
        // possible cause of its error.
        const std::pair<const char*, const char*> sound[] = {
            {"app.packageName", "com.example.patrol"},
            {"store.webAddress", "https://store.example.com"},
            {"maker.developerName", "Example Studio"}};
        // The row's own key is skipped here, so a null value really leaves it unset. Wrapping the
        // key in string_view makes this compare text; two char pointers would compare addresses.
        for (auto [key, value] : sound)
            if (std::string_view(key) != c.key) settings.set(key, value);
        if (c.value) settings.set(c.key, c.value);
        StoreLinks links(settings);
        const StoreLink l = c.link == 0   ? links.appDetails()
                            : c.link == 1 ? links.appPage()
                                          : links.makerPage();
        EXPECT_TRUE(l.url.empty());
        EXPECT_EQ(l.error, c.error);
    }

    // Web addresses: an http or https address of a host, without a query; a trailing '/' is dropped.
    for (const char* bad :
         {"store.example.com", "ftp://store.example.com", "https://", "https:///store",
          "https://store.example.com?x=1", "https://store.example.com#top", "https://store example.com"}) {
        engine::AppSettings settings;
        // makerPage needs this name as well, so with it set only the web address can fail.
        settings.set("maker.developerName", "Example Studio");
        settings.set("store.webAddress", bad);
        const StoreLink l = StoreLinks(settings).makerPage();
        EXPECT_FALSE(l) << bad;
        // Matches just the part about the setting and the rule, so one check serves all seven
        // addresses.
        EXPECT_NE(l.error.find("(setting store.webAddress) is not an http or https address"),
                  std::string::npos)
            << l.error;
    }
}

TEST(StoreLinks, OpenedOnlyWhenSound) {
    engine::DevLog log;
    engine::MemorySink lines;
    log.addSink(&lines);
    engine::Device device;
    engine::AppSettings settings;
    // Only the package name is set: enough for the details link, while the maker's link lacks both
    // its name and its web address.
    settings.set("app.packageName", "com.example.patrol");
    StoreLinks links(settings);

    EXPECT_TRUE(engine::openStoreLink(links.appDetails(), device, log, "rateus"));
    EXPECT_EQ(device.openedUrls(), std::vector<std::string>{"market://details?id=com.example.patrol"});
    EXPECT_TRUE(lines.lines().empty());

    // Of the two missing settings the developer name is the one reported. The refused link must
    // leave the device's list at one entry and log a single error, made of the caller's label, the
    // link's own error and a fixed ending.
    EXPECT_FALSE(engine::openStoreLink(links.makerPage(), device, log, "FunBtnUp"));
    EXPECT_EQ(device.openedUrls().size(), 1u);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(
        lines.lines()[0].text,
        "FunBtnUp: the maker's developer name (setting maker.developerName) is not set; the store page is "
        "not opened");
}

}  // namespace
