// The scenario language in process: words, tallies, runs and the settings file, on the fixture content.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/scenario/runner.h"
#include "app/scenario/session.h"
#include "app/scenario/tokenizer.h"
#include "tests/fixture/fixture_behaviours.h"

namespace {

using patrol::Session;
using patrol::tokenize;

struct TokenCase {
    const char* line;
    std::vector<std::string> words;  // empty with error = true: refused
    bool error = false;
};

TEST(ScenarioTokenizer, SplitsQuotesAndComments) {
    const TokenCase cases[] = {
        {"expect pos  Car\t1 2 3", {"expect", "pos", "Car", "1", "2", "3"}},
        {"expect log \"a # b  c\" # the rest is a comment", {"expect", "log", "a # b  c"}},
        {"expect prop T TextMesh.text \"\"", {"expect", "prop", "T", "TextMesh.text", ""}},
        {R"(expect log "say \"hi\" \\ bye")", {"expect", "log", R"(say "hi" \ bye)"}},
        {"frames 3# comment glued to a word", {"frames", "3"}},
        {"   # only a comment", {}},
        {"", {}},
        {"expect log \"never closed", {}, true},
        {"expect log \"glued\"word", {}, true},
        {"expect log half\"quoted\"", {}, true},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = tokenize(c.line, error);
        if (c.error) {
            EXPECT_FALSE(words) << c.line;
            EXPECT_FALSE(error.empty()) << c.line;
            continue;
        }
        ASSERT_TRUE(words) << c.line << ": " << error;
        std::vector<std::string> texts;
        for (auto& w : *words) texts.push_back(w.text);
        EXPECT_EQ(texts, c.words) << c.line;
    }
}

TEST(ScenarioTokenizer, QuoteWordReadsBack) {
    for (std::string w : {"plain", "two words", "has#hash", "say \"hi\"", ""}) {
        std::string error;
        auto words = tokenize("x " + patrol::quoteWord(w), error);
        ASSERT_TRUE(words && words->size() == 2) << w;
        EXPECT_EQ((*words)[1].text, w);
    }
}

// Captures what a session prints.
class Capture {
public:
    Capture() : file_(std::tmpfile()) {}
    ~Capture() { std::fclose(file_); }
    std::FILE* file() const { return file_; }
    std::string text() const {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        return out;
    }

private:
    std::FILE* file_;
};

class ScenarioSession : public ::testing::Test {
protected:
    ScenarioSession() { fixture::registerFixture(registry); }

    std::unique_ptr<Session> session(std::string prefsPath = "") {
        auto s = std::make_unique<Session>(
            registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT, prefsPath}, out.file());
        return s;
    }
    void play(Session& s, const std::vector<std::string>& lines) {
        int n = 0;
        for (auto& l : lines) s.runLine("test.scn", ++n, l);
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        auto path = std::filesystem::path(::testing::TempDir()) / name;
        std::ofstream(path) << text;
        return path.string();
    }

    engine::Registry registry;
    Capture out;
};

TEST_F(ScenarioSession, FailuresAndErrorsAreCountedApart) {
    auto s = session();
    play(*s, {
                 "start 0",
                 "expect prop Counter Counter.count 0",  // passes
                 "expect prop Counter Counter.count 3",  // fails
                 "expect prop Counter Counter.nope 3",   // cannot run
                 "# a comment is no command",
                 "",
             });
    EXPECT_EQ(s->tally().passed, 1);
    EXPECT_EQ(s->tally().failed, 1);
    EXPECT_EQ(s->tally().errors, 1);
    std::string text = out.text();
    EXPECT_NE(text.find("1: start 0\n"), std::string::npos);
    EXPECT_NE(text.find("FAIL test.scn:3: expected 3 got 0\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR test.scn:4: Counter has no property \"nope\""), std::string::npos);
    EXPECT_EQ(text.find("5:"), std::string::npos);  // comments and blank lines are not echoed
}

TEST_F(ScenarioSession, ObjectCommandsNeedAStartedApp) {
    auto s = session();
    play(*s,
         {"frames 1", "press AddBtn", "expect active Counter yes", "state level 4", "expect state level 4"});
    EXPECT_EQ(s->tally().errors, 3);
    EXPECT_EQ(s->tally().passed, 1);  // the shared state exists before start
    EXPECT_NE(out.text().find("ERROR test.scn:1: the app is not running: use start first"),
              std::string::npos);
}

TEST_F(ScenarioSession, RestartForgetsTheRunAndKeepsTheSettings) {
    auto s = session();
    play(*s, {"start 0", "call Counter AddAmount 4", "state level 7", "pref kept 3", "online off", "restart",
              "expect active Counter yes", "start 0", "expect prop Counter Counter.count 0",
              "expect state level 1", "expect pref kept 3", "call Gadget CheckNet",
              "expect prop Gadget Gadget.online no"});
    EXPECT_EQ(s->tally().errors, 1) << out.text();  // Counter is gone between restart and start
    EXPECT_EQ(s->tally().failed, 0) << out.text();
    EXPECT_EQ(s->tally().passed, 4);
}

TEST_F(ScenarioSession, KitCommandsNotBuiltAnswerNotAvailable) {
    auto s = session();
    play(*s, {"ads fill on", "expect ad \"banner show\"", "expect count ad \"banner show\" 1", "print ads"});
    EXPECT_EQ(s->tally().errors, 4);
    std::string text = out.text();
    EXPECT_NE(text.find("ERROR test.scn:1: ads fill not available yet"), std::string::npos);
    EXPECT_NE(text.find("ERROR test.scn:3: expect count ad not available yet"), std::string::npos);
}

TEST_F(ScenarioSession, AKitReplacesACommand) {
    auto s = session();
    int watched = 0;
    s->define("ads watch", "ads watch", [&](Session&, patrol::Command& c) {
        c.done();
        ++watched;
    });
    play(*s, {"ads watch", "ads skip"});
    EXPECT_EQ(watched, 1);
    EXPECT_EQ(s->tally().errors, 1);  // "ads skip" still falls to the unavailable "ads"
}

TEST_F(ScenarioSession, SettingsFileCarriesOverBetweenFiles) {
    auto db = std::filesystem::path(::testing::TempDir()) / "scenario_prefs_test.db";
    std::filesystem::remove(db);
    auto first = writeFile("first.scn", "prefs clear\npref coins 12\npreff volume 0.25\n");
    auto second =
        writeFile("second.scn", "expect pref coins 12\nexpect pref volume 0.25\nexpect pref other absent\n");
    patrol::ScenarioOptions options{PATROL_FIXTURE_CONTENT, db.string()};
    patrol::Tally t = patrol::runScenarioFiles({first, second}, registry, options, {}, out.file());
    EXPECT_EQ(t.passed, 3) << out.text();
    EXPECT_EQ(t.failures(), 0);

    // Without the file every run starts empty.
    Capture again;
    t = patrol::runScenarioFiles({second}, registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {},
                                 again.file());
    EXPECT_EQ(t.failed, 2);
    std::string text = again.text();
    EXPECT_TRUE(text.ends_with("\n1 passed, 2 failed\n")) << text;
}

TEST_F(ScenarioSession, MissingFileIsAnErrorAndTheOthersStillRun) {
    auto good = writeFile("good.scn", "start 0\nexpect scene Menu\n");
    patrol::Tally t =
        patrol::runScenarioFiles({"/no/such/file.scn", good}, registry,
                                 patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {}, out.file());
    EXPECT_EQ(t.errors, 1);
    EXPECT_EQ(t.passed, 1);
    EXPECT_NE(out.text().find("ERROR /no/such/file.scn: cannot open the file"), std::string::npos);
}

TEST_F(ScenarioSession, NamesReachChildrenAndReferences) {
    auto s = session();
    play(*s, {"start 0", "expect pos Crate/Item 2 0 0", "expect pos Crate/Box 0 0 0",
              "expect pos @Gadget.Gadget.music 0 0 0", "expect pos @Gadget.Gadget.nothing 0 0 0",
              "expect pos @Gadget.music 0 0 0"});
    EXPECT_EQ(s->tally().passed, 2) << out.text();
    EXPECT_EQ(s->tally().errors, 3);
    std::string text = out.text();
    EXPECT_NE(text.find("\"Crate\" has no child named \"Box\""), std::string::npos);
    EXPECT_NE(text.find("Gadget has no reference field \"nothing\""), std::string::npos);
}

}  // namespace
