// The analytics service's JSON-lines file across runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/kits/analytics/analytics.h"

namespace {

// Binary, so the comparison sees the exact bytes and line ends. A file that cannot be opened reads
// as empty.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AnalyticsFile, AfterATornLastLineTheNextEventStartsALineOfItsOwn) {
    // The process id keeps test runs going on at the same time out of each other's file.
    const std::string path = testing::TempDir() + "/patrol-analytics-" + std::to_string(getpid()) + ".jsonl";
    const std::string whole = "{\"event\":\"MainMenu\",\"parameters\":{\"Opened\":\"None\"}}\n";
    struct Case {
        const char* name;
        std::string before, after;
    };
    const std::string next = "{\"event\":\"GamePlay\",\"parameters\":{\"LevelStarted\":\"1\"}}\n";
    // The torn text is kept as it is and only closed with a line end. Without that the new event
    // would be glued to it and both would be unreadable.
    const Case cases[] = {
        {"new file", "", next},
        {"whole lines", whole, whole + next},
        {"torn last line", whole + "{\"event\":\"Ga", whole + "{\"event\":\"Ga\n" + next},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the service opens it.
        if (!c.before.empty()) std::ofstream(path, std::ios::binary) << c.before;
        {
            // The inner block ends the service before the file is read back.
            engine::Analytics a;
            ASSERT_TRUE(a.setFile(path));
            a.customEvent("GamePlay", {{"LevelStarted", "1"}});
            a.flush();
        }
        EXPECT_EQ(readAll(path), c.after);
    }
    std::remove(path.c_str());
}

}  // namespace

// A file that stops taking events (here a full disk) is said once, with the reason, and let go; the
// events are still delivered in memory.
TEST(AnalyticsFile, AFileThatStopsTakingEventsIsSaidOnce) {
    engine::Analytics a;
    std::vector<std::string> said;
    a.setFailureHandler([&](const std::string& why) { said.push_back(why); });
    // On Linux this device opens normally and refuses each write for lack of space, so the failure
    // appears only once events are written.
    ASSERT_TRUE(a.setFile("/dev/full"));
    for (int i = 0; i < 3; ++i) {
        a.customEvent("GamePlay", {{"PauseClicked", "0"}});
        a.flush();
    }
    EXPECT_EQ(said, std::vector<std::string>{"No space left on device"});
    EXPECT_EQ(a.delivered().size(), 3u);
}
