// Installation settings: the content's values, overridden per installation; broken files change nothing.
#include "engine/platform/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/dev_log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes settings files into a temporary directory and checks what AppSettings makes of them. One
// test loads a content and a data directory together, where data wins key by key and a broken data
// file is logged and dropped whole. The other merges one broken file at a time and checks the
// error text and that earlier values stay. Missing parent directories are created here, and an
// existing file is replaced, so a test can rewrite the same path between loads.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(AppSettings, TheInstallationOverridesTheContentKeyByKey) {
    fs::path root = fs::path(::testing::TempDir()) / "patrol-settings";
    // The temporary directory can outlive a run, so leftovers are removed before the first load.
    fs::remove_all(root);
    write(root / "content/settings.json",
          R"({"app.packageName": "com.example.patrol", "ads.ids": ["a", "b"], "x": "1"})");
    write(root / "data/settings.json", R"({"app.packageName": "com.example.other"})");
    DevLog log;
    MemorySink lines;
    log.addSink(&lines);

    AppSettings s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    EXPECT_EQ(s.get("app.packageName"), "com.example.other");
    EXPECT_EQ(s.getList("ads.ids"), (std::vector<std::string>{"a", "b"}));
    // A single string reads as a list of one.
    EXPECT_EQ(s.getList("x"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(s.get("missing", "fallback"), "fallback");
    EXPECT_TRUE(lines.lines().empty());

    // A broken override is reported with its place and ignored as a whole.
    write(root / "data/settings.json", R"({"app.packageName": "com.example.third", "ads.ids": ["a", 3]})");
    s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    // The package name in the broken file was valid, yet the content's value is back: one bad
    // entry discards the whole override.
    EXPECT_EQ(s.get("app.packageName"), "com.example.patrol");
    ASSERT_EQ(lines.lines().size(), 1u);
    // The place counts list entries from 0, so /ads.ids/1 is the number 3 after "a".
    EXPECT_NE(lines.lines()[0].text.find("settings.json at /ads.ids/1: expected a string"), std::string::npos)
        << lines.lines()[0].text;

    write(root / "data/settings.json", "{ not json");
    s = AppSettings::load((root / "content").string(), (root / "data").string(), log);
    EXPECT_EQ(s.get("app.packageName"), "com.example.patrol");
    EXPECT_EQ(lines.lines().size(), 2u);
}

TEST(AppSettings, EveryBrokenFileIsNamedWithItsPlace) {
    fs::path root = fs::path(::testing::TempDir()) / "patrol-settings-broken";
    fs::remove_all(root);
    const std::string file = (root / "settings.json").string();
    struct Case {
        const char* name;
        std::string text;
        std::string says;  // after "<file>"
    };
    // Columns count from 1. The cut short text has 10 characters, so its error is at column 11,
    // just past the end. In the huge row 2 << 20 is 2097152, and the 9 characters around the
    // filler make 2097161.
    const Case cases[] = {
        {"syntax", "{\n  \"a\": \"1\",\n  oops\n}", ": invalid JSON at line 3, column 3: "},
        {"cut short", "{\"a\": [\"x\"", ": invalid JSON at line 1, column 11: "},
        {"not UTF-8", "{\"a\": \"\xff\"}", ": invalid JSON at line 1, column 8: "},
        {"deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         " at /a/0: expected a string"},
        {"too large a number", "{\"a\": [\"x\", 1e999]}", ": invalid JSON at line 1, column 13: "},
        {"wrong kind", R"({"a": {"b": 1}})", " at /a: expected a string or a list of strings"},
        {"key with a slash", R"({"ads/ids": [1]})", " at /ads~1ids/0: expected a string"},
        {"not an object", "[]", " at /: expected an object of settings"},
        {"huge", "{\"a\": \"" + std::string(2 << 20, 'x') + "\"}", ": 2097161 bytes is too large"},
        // A key twice would otherwise let the later value win unseen.
        {"a key twice", "{\"a\": \"1\",\n \"a\": \"2\"}",
         ": invalid JSON at line 2, column 2: duplicate key \"a\""},
        {"deep in an object", "{\"x\": \"1\", \"a\": {\"b\": [[\"c\"]]}}",
         " at /a: expected a string or a list of strings"},
        {"a deep list at the root", "[[[\"a\"]]]", " at /: expected an object of settings"},
        {"a number as large as it gets", "{\"a\": -1e999}", ": invalid JSON at line 1, column 7: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(file, c.text);
        AppSettings s;
        // The value set here must outlive the failed merge, even where the file holds a valid "a"
        // before the broken part.
        s.set("a", "kept");
        std::string error;
        EXPECT_FALSE(s.merge(file, error));
        // Only the start of the message is compared, so the parser's own wording after the column
        // may vary.
        EXPECT_EQ(error.rfind(file + c.says, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(s.get("a"), "kept");
    }

    // The loop left a plain file at this path, which must go before a directory can take its name.
    fs::remove_all(root);
    fs::create_directories(file);
    std::string error;
    EXPECT_FALSE(AppSettings().merge(file, error));
    EXPECT_EQ(error, file + ": is a directory, not a settings file");
}
