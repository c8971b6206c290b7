// The analytics reporter's wire form: one event named after the scene, one parameter, flushed at once.
#include "engine/kits/analytics/analytics.h"

#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/services/analytics_palvex.h"
#include "game_world.h"

using namespace game;

namespace {

// Calls to the static AnalyticsPalvex functions end up in the fixture's own Analytics, because
// SetUp lends it to a fresh world before each test. The fixture's tests then read back the
// delivered event's name and parameter map, and the log lines the call left in the world's record.
// The last test uses no fixture: it points an Analytics of its own at a file and compares the
// exact bytes written.
struct Reporting : ::testing::Test, gametest::GameWorld {
    engine::Analytics analytics;
    void SetUp() override {
        makeWorld(".");
        engine::lendAnalytics(*world, analytics);
    }
    // Needs at least one delivered event, since back() on an empty list is undefined; call it only
    // after a report.
    const engine::AnalyticsEvent& last() const { return analytics.delivered().back(); }
};

}  // namespace

TEST_F(Reporting, EachOperationSendsOneParameterAndFlushes) {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelCompleted, "=3");
    EXPECT_EQ(analytics.queued(), 0u) << "flushed at once";
    EXPECT_EQ(last().name, "GamePlay");
    EXPECT_EQ(last().parameters, (std::map<std::string, std::string>{{"LevelCompleted", "=3"}}));

    AnalyticsPalvex::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::Interstitial,
                                    "Loading");
    EXPECT_EQ(last().name, "LevelsSelection");
    EXPECT_EQ(last().parameters, (std::map<std::string, std::string>{{"Interstitial", "Loading"}}));
    // One line for each of the two reports above, so the next call's effect on the log can be told
    // from the count.
    ASSERT_EQ(lines.lines().size(), 2u) << "the forms with a value write the start-up setting";
    EXPECT_EQ(lines.lines()[0].text, "Initialize on Startup");

    // With no value given, the parameter is still sent, with "None" as its value.
    AnalyticsPalvex::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::QuitedGame);
    EXPECT_EQ(last().name, "MainMenu");
    EXPECT_EQ(last().parameters, (std::map<std::string, std::string>{{"QuitedGame", "None"}}));
    EXPECT_EQ(lines.lines().size(), 2u) << "the two-argument form writes no log line";

    // The flag changes the wording of the log line only: the event is still delivered, the fourth
    // after two with values and one without.
    analytics.initializeOnStartup = false;
    AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::RewardGiven, "x");
    EXPECT_EQ(lines.lines().back().text, "Not Initialize on Startup");
    EXPECT_EQ(analytics.delivered().size(), 4u);
}

// The expected strings are the enumerators' own spellings, so a name that slips out of step with
// its enumerator fails here.
TEST_F(Reporting, MemberNamesNotNumbersBecomeNamesAndKeys) {
    AnalyticsPalvex::EventReport(analyticsScenes::MiniGame,
                                 analyticsGameEvents::MovedToMainMenuFromLevelComplete, "v");
    EXPECT_EQ(last().name, "MiniGame");
    EXPECT_EQ(last().parameters.begin()->first, "MovedToMainMenuFromLevelComplete");
    AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::RewardedAdShown, "v");
    EXPECT_EQ(last().parameters.begin()->first, "RewardedAdShown");
}

TEST(AnalyticsService, EventsGoToAJsonLinesFileOneALine) {
    std::string path = ::testing::TempDir() + "/patrol-events.jsonl";
    // The whole text is compared below, so nothing from an earlier run may remain in the file.
    std::remove(path.c_str());
    {
        // The inner block ends this object's life before the file is opened for reading.
        engine::Analytics a;
        ASSERT_TRUE(a.setFile(path));
        // The quotes inside the value check the escaping: each must reach the file with a
        // backslash before it.
        a.customEvent("GamePlay", {{"LevelCompleted", "=3 \"quoted\""}});
        a.flush();
        a.customEvent("MainMenu", {{"QuitedGame", "None"}});
        a.flush();
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512];
    // Lines longer than the buffer arrive in pieces of up to 511 characters and are joined here.
    std::string text;
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    EXPECT_EQ(text,
              "{\"event\":\"GamePlay\",\"parameters\":{\"LevelCompleted\":\"=3 \\\"quoted\\\"\"}}\n"
              "{\"event\":\"MainMenu\",\"parameters\":{\"QuitedGame\":\"None\"}}\n");
}
