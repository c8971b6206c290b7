// Installation settings: the content's values, overridden per installation; broken files change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/app_settings.h"
#include "engine/platform/dev_log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders too, so the first call for a path creates content or data; a later call
// replaces the file.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(AppSettings, TheInstallationOverridesTheContentKeyByKey) {
    fs::path root = fs::path(::testing::TempDir()) / "patrol-settings";
    fs::remove_all(root);
    write(root / "content/settings.json", R"({"app.packageName": "com.example.patrol", "ads.ids": ["a", "b"], "x": "1"})");
    write(root / "data/settings.json", R"({"app.packageName": "com.example.other"})");
    DevLog log;
    MemorySink lines;
    log.addSink(&lines);

    AppSettings s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    EXPECT_EQ(s.get("app.packageName"), "com.example.other");
    // ads.ids is set in the content alone and survives the override file; x holds a plain string,
    // which getList gives back as a list of one.
    EXPECT_EQ(s.getList("ads.ids"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.getList("x"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(s.get("missing", "fallback"), "fallback");
    EXPECT_TRUE(lines.lines().empty());

    // A broken override is reported with its place and ignored as a whole.
    write(root / "data/settings.json", R"({"app.packageName": "com.example.third", "ads.ids": ["a", 3]})");
    s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    // The package name in the broken file is valid by itself, yet it falls with the rest: the
    // value is the content's, neither third nor the other of the load before.
    EXPECT_EQ(s.get("app.packageName"), "com.example.patrol");
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_NE(lines.lines()[0].text.find("settings.json at /ads.ids/1: expected a string"), std::string::npos)
        << lines.lines()[0].text;

    write(root / "data/settings.json", "{ not json");
    s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    EXPECT_EQ(s.get("app.packageName"), "com.example.patrol");
    // The sink keeps its lines from load to load, so 2 means one report for each broken file.
    EXPECT_EQ(lines.lines().size(), 2u);
}
