// The scenario language in process: words, tallies, runs and the settings file, on the fixture content.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/cli.h"
#include "harness/demo.h"
#include "harness/scenario/matching.h"
#include "harness/scenario/runner.h"
#include "harness/scenario/session.h"
#include "harness/scenario/tokenizer.h"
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
    // A # starts a comment even when glued to a word, but inside quotes it is plain text and the
    // spaces around it are kept. A quoted part must be a whole word by itself: text touching
    // either quote is refused, as is a quote left open.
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
        // A blank or comment-only line yields an empty list, which is still a result and must not
        // be mistaken for a refusal.
        ASSERT_TRUE(words) << c.line << ": " << error;
        std::vector<std::string> texts;
        for (auto& w : *words) texts.push_back(w.text);
        EXPECT_EQ(texts, c.words) << c.line;
    }
}

TEST(ScenarioTokenizer, QuoteWordReadsBack) {
    // The "x " in front makes the expected count two, so a word that falls apart or vanishes is
    // noticed. Unquoted, "two words" would give three words and the empty string only one.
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
    // The temporary file is owned here and disappears when it is closed, so a Capture must outlive
    // whatever prints to file(). In the fixture this holds because the session is a local of the
    // test body.
    Capture() : file_(std::tmpfile()) {}
    ~Capture() { std::fclose(file_); }
    std::FILE* file() const { return file_; }
    std::string text() const {
        // May be called in the middle of a run. The flush and the rewind make all output so far
        // readable, and reading on to the end of the file leaves the position where further
        // printing continues.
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
    // Numbers the lines from 1 and counts comments and blank lines too, so the n-th string of the
    // list is line n in the FAIL, ERROR and FAULT messages. Each line is handed over alone,
    // without sight of those that follow.
    void play(Session& s, const std::vector<std::string>& lines) {
        int n = 0;
        for (auto& l : lines) s.runLine("test.scn", ++n, l);
    }

    // Replaces a file of the same name from an earlier run. The stream closes at the end of its
    // statement, so the text is complete before a runner opens the path.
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
    // Asking for a property that does not exist is an error and not a failure: nothing was
    // compared, so there is no "got" value to report.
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
    // The three are frames, press and expect active. Setting the state and expecting it again both
    // work without an app.
    EXPECT_EQ(s->tally().errors, 3);
    EXPECT_EQ(s->tally().passed, 1);  // the shared state exists before start
    EXPECT_NE(out.text().find("ERROR test.scn:1: the app is not running: use start first"),
              std::string::npos);
}

TEST_F(ScenarioSession, RestartForgetsTheRunAndKeepsTheSettings) {
    auto s = session();
    // Sets one thing of each kind before the restart and looks at them after it. The count is back
    // to 0 and the state's level has gone from 7 to 1, while the preference and the offline switch
    // remain. The switch is seen through Gadget.online after CheckNet has been called.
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
    // Each of the four lines counts as an error, the two expectations included, so a kit that is
    // not there can neither pass nor fail a check.
    EXPECT_EQ(s->tally().errors, 4);
    std::string text = out.text();
    // The message names the command without its arguments: "ads fill" without "on", and below it
    // "expect count ad" without the quoted text and the number.
    EXPECT_NE(text.find("ERROR test.scn:1: ads fill not available yet"), std::string::npos);
    EXPECT_NE(text.find("ERROR test.scn:3: expect count ad not available yet"), std::string::npos);
}

TEST_F(ScenarioSession, AKitReplacesACommand) {
    auto s = session();
    int watched = 0;
    // The new two-word name sits beside the general "ads" command and is preferred for lines that
    // begin with both words; other "ads" lines are not affected.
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
    // A settings file left by an earlier run of the tests would otherwise be opened again, as the
    // path is the same each time.
    std::filesystem::remove(db);
    auto first = writeFile("first.scn", "prefs clear\npref coins 12\npreff volume 0.25\n");
    auto second =
        writeFile("second.scn", "expect pref coins 12\nexpect pref volume 0.25\nexpect pref other absent\n");
    patrol::ScenarioOptions options{PATROL_FIXTURE_CONTENT, db.string()};
    // Both files share one settings file and run in the order given. All three passes come from
    // the second file, which sets nothing itself, so the values must have come from the first.
    patrol::Tally t = patrol::runScenarioFiles({first, second}, registry, options, {}, out.file());
    EXPECT_EQ(t.passed, 3) << out.text();
    EXPECT_EQ(t.failures(), 0);

    // Without the file every run starts empty.
    Capture again;
    t = patrol::runScenarioFiles({second}, registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {},
                                 again.file());
    // Coins and volume are missing now and fail; "expect pref other absent" still holds, which
    // gives the 1 passed in the closing line.
    EXPECT_EQ(t.failed, 2);
    std::string text = again.text();
    EXPECT_TRUE(text.ends_with("\n1 passed, 2 failed\n")) << text;
}

TEST_F(ScenarioSession, MissingFileIsAnErrorAndTheOthersStillRun) {
    auto good = writeFile("good.scn", "start 0\nexpect scene Menu\n");
    // The missing file comes first on purpose: the pass from good.scn can only be counted if the
    // run goes on after the error.
    patrol::Tally t =
        patrol::runScenarioFiles({"/no/such/file.scn", good}, registry,
                                 patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {}, out.file());
    EXPECT_EQ(t.errors, 1);
    EXPECT_EQ(t.passed, 1);
    EXPECT_NE(out.text().find("ERROR /no/such/file.scn: cannot open the file"), std::string::npos);
}

TEST_F(ScenarioSession, NamesReachChildrenAndReferences) {
    auto s = session();
    // A slash steps down to a child, and @Object.Component.field follows a reference field to the
    // object it holds. The three errors are a child that does not exist, a field that does not
    // exist, and @Gadget.music, which lacks the component part.
    play(*s, {"start 0", "expect pos Crate/Item 2 0 0", "expect pos Crate/Box 0 0 0",
              "expect pos @Gadget.Gadget.music 0 0 0", "expect pos @Gadget.Gadget.nothing 0 0 0",
              "expect pos @Gadget.music 0 0 0"});
    EXPECT_EQ(s->tally().passed, 2) << out.text();
    EXPECT_EQ(s->tally().errors, 3);
    std::string text = out.text();
    EXPECT_NE(text.find("\"Crate\" has no child named \"Box\""), std::string::npos);
    EXPECT_NE(text.find("Gadget has no reference field \"nothing\""), std::string::npos);
}

TEST(ScenarioNumbers, BoundsAndRangesFollowTheTolerance) {
    struct Case {
        const char* word;
        double value;
        bool holds;
    };
    // Around a tolerance of about 0.001, plain numbers, ranges, >= and <= become wider, while >
    // and < become stricter. So ">=5" accepts 4.9995, but ">0" refuses 0.0005 and only takes
    // 0.002. Ranges include both ends and may start with a minus sign: "-3..-1" runs from -3 to
    // -1.
    const Case cases[] = {
        {"3", 3.0009, true},    {"3", 3.002, false},     {"-2", -2.0, true},    {">0", 0.0005, false},
        {">0", 0.002, true},    {"<1", 0.9995, false},   {"<1", 0.99, true},    {">=5", 4.9995, true},
        {">=5", 4.99, false},   {"<=5", 5.0009, true},   {"<=5", 5.01, false},  {"1..2", 0.9995, true},
        {"1..2", 2.0009, true}, {"1..2", 2.01, false},   {"1..2", 1.5, true},   {"-3..-1", -2.0, true},
        {"-3..-1", 0.0, false}, {"0.5..0.5", 0.5, true}, {">-1.5", -1.0, true},
    };
    for (const Case& c : cases) {
        auto m = patrol::NumberMatch::parse(c.word);
        ASSERT_TRUE(m) << c.word;
        EXPECT_EQ(m->holds(c.value), c.holds) << c.word << " with " << c.value;
    }
    // Refused as a whole instead of read in part: a bound without its number, a range open at one
    // end or running backwards, a space after the sign, and "inf" or "nan", which common number
    // parsers would accept.
    for (const char* bad :
         {"", ">", "<=", "..", "1..", "..2", "2..1", "1..2..3", "=>1", "> 1", "x", "inf", ">nan"})
        EXPECT_FALSE(patrol::NumberMatch::parse(bad)) << bad;
    // text() gives the condition back in the form it was written in, sign or dots included.
    EXPECT_EQ(patrol::NumberMatch::parse(">=2.5")->text(), ">=2.5");
    EXPECT_EQ(patrol::NumberMatch::parse("-1..1")->text(), "-1..1");
}

TEST(ScenarioNumbers, StarPatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"https://a.com/*", "https://a.com/x?id=1", true},
        {"https://a.com/*", "https://a.com/", true},
        {"*id=com.example*", "market://details?id=com.example.patrol", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"exact", "exact", true},
        {"exact", "exactly", false},
        {"*", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(patrol::globMatches(c.pattern, c.text), c.matches) << c.pattern;
}

// The FAULT rule: a fault during a command fails the file, unless a later `expect fault` names it.
TEST_F(ScenarioSession, FaultsFailUnlessALaterLineExpectsThem) {
    auto s = session();
    s->runLines("test.scn", {
                                "start 0", "call Faulty Arm",
                                "frames 1",                                          // expected below
                                "expect fault \"Faulty: Faulty.update: went off\"",  // holds
                                "call Faulty Break",                                 // nobody expects it
                                "expect prop Faulty Faulty.progress 1", "log clear", "call Faulty Arm",
                                "frames 1",  // the expectation above came before: it cannot cover this one
                            });
    EXPECT_EQ(s->tally().faults, 2) << out.text();
    EXPECT_EQ(s->tally().passed, 2);
    // Nothing failed as a comparison here, so this shows that faults alone are enough to count as
    // failures.
    EXPECT_EQ(s->tally().failures(), 2);
    std::string text = out.text();
    EXPECT_EQ(text.find("FAULT test.scn:3:"), std::string::npos);
    // The report stands directly below the echo of the command that caused the fault, so the order
    // of the output matters as well as its text.
    EXPECT_NE(text.find("5: call Faulty Break\nFAULT test.scn:5: Faulty: Faulty.Break: "), std::string::npos)
        << text;
    EXPECT_NE(text.find("9: frames 1\nFAULT test.scn:9: Faulty: Faulty.update: went off\n"),
              std::string::npos);
    ASSERT_EQ(s->faults().size(), 3u);  // every fault is kept, expected or not

    // In a file of its own, the expected fault passes and the run exits clean.
    auto good =
        writeFile("expected_fault.scn",
                  "start 0\ncall Faulty Arm\nframes 1\nexpect fault \"Faulty: Faulty.update: went off\"\n");
    Capture again;
    patrol::Tally t = patrol::runScenarioFiles(
        {good}, registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {}, again.file());
    EXPECT_EQ(t.failures(), 0) << again.text();
    EXPECT_TRUE(again.text().ends_with("\n1 passed, 0 failed\n")) << again.text();
}

TEST_F(ScenarioSession, MarksBelongToTheRun) {
    auto s = session();
    play(*s, {"start 1", "mark Mover", "call Mover Slide", "run 1", "expect moved Mover 5 0 0", "restart",
              "start 1", "expect moved Mover 0 0 0", "mark Mover", "expect moved Mover 0 0 0"});
    EXPECT_EQ(s->tally().passed, 2) << out.text();
    EXPECT_EQ(s->tally().errors, 1);
    EXPECT_NE(out.text().find("ERROR test.scn:8: \"Mover\" was not marked"), std::string::npos);
}

// The demo fails on a fault in the scenes' code, and on a step that refuses to run.
TEST_F(ScenarioSession, DemoExitsNonZeroOnAFault) {
    patrol::ScenarioOptions options{PATROL_FIXTURE_CONTENT};
    // A step here has an optional action on the world, its scenario lines, and the sentence to
    // tell, in which {frames} is filled in. This step has no action.
    std::vector<patrol::DemoStep> clean = {{{}, {"start 0", "frames 2"}, "{frames} frames", {}}};
    EXPECT_EQ(patrol::runDemo(clean, registry, options, {}, out.file()), 0) << out.text();

    Capture faulty;
    // The fault falls into the first step so that the second can show the demo carrying on. It
    // changes only the closing report and the exit status.
    std::vector<patrol::DemoStep> script = {
        {{}, {"start 0", "call Faulty Arm", "frames 2"}, "{frames} frames", {}},
        {{}, {"frames 1"}, "on to {frames}", {}}};
    EXPECT_EQ(patrol::runDemo(script, registry, options, {}, faulty.file()), 1);
    std::string text = faulty.text();
    // {frames} counts over the whole demo and not for each step: 2 from the first step and 1 from
    // the second make 3.
    EXPECT_NE(text.find("- on to 3\n"), std::string::npos) << text;  // the story goes on to its end
    EXPECT_NE(text.find("met 1 fault on the way:\n  Faulty: Faulty.update: went off\n"), std::string::npos);

    Capture refused;
    // The exception from the action must be caught inside runDemo and become status 1 with its
    // message in the output. The step's own sentence must not appear, as the step did not happen.
    std::vector<patrol::DemoStep> locked = {
        {[](engine::World&) { throw std::runtime_error("level 3 is still locked"); },
         {"start 0"},
         "never told",
         {}}};
    EXPECT_EQ(patrol::runDemo(locked, registry, options, {}, refused.file()), 1);
    EXPECT_NE(refused.text().find("The demo stopped: level 3 is still locked"), std::string::npos);
    EXPECT_EQ(refused.text().find("never told"), std::string::npos);
}

// The global options are the program's: before or after the command alike.
TEST_F(ScenarioSession, GlobalOptionsGoBeforeOrAfterTheCommand) {
    auto scn = writeFile("options.scn", "start 0\nexpect scene Menu\n");
    // start 0 opens Menu, so expecting Level makes a scenario that runs properly and fails its one
    // check.
    auto failing = writeFile("options_fail.scn", "start 0\nexpect scene Level\n");
    auto dataDir = (std::filesystem::path(::testing::TempDir()) / "options_data").string();
    const std::string content = PATROL_FIXTURE_CONTENT;
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 0 means the command did its work, 1 that it ran and found a failure or could not find
    // its content, and 2 that the command line itself was wrong: an unknown option, an option
    // without its value, or an unknown command.
    const Case cases[] = {
        {{"--content", content, "scenario", scn}, 0},
        {{"scenario", scn, "--content", content}, 0},
        {{"--log", "scenario", "--content", content, scn, "--data-dir", dataDir}, 0},
        {{"--data-dir", dataDir, "check", "--content", content}, 0},
        {{"--content", content, "check", "--log"}, 0},
        {{"--content", content, "prefs", "--data-dir", dataDir}, 0},
        {{"scenario", failing, "--content", content}, 1},
        {{"--content", "/no/such/content", "check"}, 1},
        {{"check", "--no-such-option"}, 2},
        {{"--content"}, 2},
        {{"frobnicate"}, 2},
    };
    patrol::AppSetup setup;
    setup.program = "patrol_test";
    setup.registerTypes = fixture::registerFixture;
    for (const Case& c : cases) {
        // The program name takes the first place, as it does in a real argument list.
        std::vector<std::string> words = {"patrol_test"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `words`, so the list must be complete before this
        // loop and must not change until runApp has returned.
        for (auto& w : words) argv.push_back(w.data());
        std::string line;
        for (auto& w : c.args) line += w + " ";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = patrol::runApp(static_cast<int>(argv.size()), argv.data(), setup);
        // Fetching the text also ends both captures. That has to happen before the EXPECT below,
        // or its failure message would be swallowed along with the program's output.
        std::string said =
            ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << line << "\n" << said;
    }
}

}  // namespace
