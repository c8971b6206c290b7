// The bot and its recordings on the real content: a recorded run of level 1 is won and replays to the
// same end state, a changed input changes it, recordings of other content or in bad shape are refused
// with the line, button presses between frames survive the recording, and the margin table holds a run.
#include "harness/bot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/kits/builtin.h"
#include "engine/platform/input.h"
#include "game/registry.h"
#include "harness/replay.h"
#include "harness/scenario/runner.h"

namespace {

using namespace patrol;

// The registry is filled once, on first use, by a lambda called in place. Sessions of different
// tests share it through a const reference, so none of them can add to it.
const engine::Registry& gameRegistry() {
    static engine::Registry registry = [] {
        engine::Registry r;
        engine::registerBuiltins(r);
        game::registerAll(r);
        return r;
    }();
    return registry;
}

const std::string kContent = PATROL_SOURCE_DIR "/content";

// recordBot and replay each ask for a new session, so a replay starts without the state the
// recorded run left in memory; the two share the registry and the content folder.
std::unique_ptr<Session> newSession() {
    ScenarioOptions options;
    options.contentDir = kContent;
    auto session = std::make_unique<Session>(gameRegistry(), options, stdout);
    for (auto& install : defaultKits()) install(*session);
    return session;
}

// The process id keeps test processes that run at the same time off each other's files. Two calls
// with the same name in one process give the same path.
std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held. The stream is a temporary that ends with the statement, so the text
// is flushed and closed before the next line of a test opens the file.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct Recorded {
    std::vector<BotLevelResult> results;
    uint64_t hash = 0;
};

// A bot run of the levels, recorded into `path`, as `patrol bot --record` makes it.
Recorded recordBot(const std::vector<int>& levels, const std::string& path) {
    auto session = newSession();
    // The preferences go in before the header is written, because the header stores the entries as
    // they stand at that call. std::get throws if an installation entry is not an integer.
    for (const engine::PrefEntry& e : botInstallation())
        session->prefs().setInt(e.key, std::get<int>(e.value));
    HeadlessHost host(*session);
    ReplayRecorder recorder;
    std::string error;
    EXPECT_TRUE(recorder.open(path, error)) << error;
    recorder.header(contentHash(kContent), 1, levels, "local", session->prefs().entries());
    host.record(&recorder);
    BotOptions options;
    options.levels = levels;
    Recorded r;
    r.results = playLevels(host, options, stdout);
    r.hash = endStateHash(*session);
    recorder.end(r.hash);
    EXPECT_TRUE(recorder.good());
    return r;
}

// Meant for recordings that must load: a refusal fails the calling test here and hands back a
// default outcome, while faults that show up during play come back in the outcome's ran and error.
// The session is prepared from the recording before the host is built on it.
ReplayOutcome replay(const std::string& path) {
    std::string error;
    auto r = loadReplayFor(path, kContent, error);
    EXPECT_TRUE(r) << error;
    if (!r) return {};
    auto session = newSession();
    prepareSession(*session, *r);
    HeadlessHost host(*session);
    return playReplay(host, *r);
}

TEST(BotReplay, ARecordedRunOfLevelOneIsWonAndReplaysToTheSameEndState) {
    const std::string path = tempPath("patrol-level1.rec");
    Recorded run = recordBot({1}, path);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_TRUE(run.results[0].won) << run.results[0].why;
    EXPECT_GT(run.results[0].marginSeconds, 0);

    ReplayOutcome again = replay(path);
    ASSERT_TRUE(again.ran) << again.error;
    EXPECT_EQ(hashText(again.hash), hashText(run.hash));
    EXPECT_EQ(again.frames, run.results[0].frames);

    // The hash sees the inputs: a steer held one frame longer ends elsewhere.
    std::string text = readAll(path);
    // The leading space makes the match start at a word of a frame line. The new line goes right
    // after the one found, with a frame time of 0x1.1111111111111p-6, which is 16/15 divided by
    // 64, or 1/60 second.
    const size_t steer = text.find(" steer=");
    ASSERT_NE(steer, std::string::npos);
    const size_t frameEnd = text.find('\n', steer);
    text.insert(frameEnd + 1, "f 0x1.1111111111111p-6 steer=-1\n");
    writeAll(path, text);
    ReplayOutcome changed = replay(path);
    ASSERT_TRUE(changed.ran) << changed.error;
    EXPECT_NE(changed.hash, run.hash);
    std::filesystem::remove(path);
}

TEST(BotReplay, RecordingsOfOtherContentOrInBadShapeAreRefusedWithTheLine) {
    const std::string good =
        "patrol replay 1\ncontent " + hashText(contentHash(kContent)) + "\nseed 1\nlaunch 1\n";
    // 4294967297 is 2^32 + 1 and would become 1 if it were cut to 32 bits; 1e50 lies beyond the
    // largest float, about 3.4e38. The line with thrott lacks its newline, which marks it as cut
    // short.
    struct Case {
        std::string text, error;
    } cases[] = {
        {"patrol replay 1\ncontent 0123456789abcdef\nseed 1\n",
         "was recorded on other content (hash 0123456789abcdef)"},
        {"", ":1: not a patrol recording (empty)"},
        {"scenario 1\n", ":1: not a patrol recording"},
        {"patrol replay 7\n", ":1: a recording of version 7"},
        {"patrol replay 1\nseed 1\n", "names no content hash"},
        {good + "jump 3\n", ":5: unknown line \"jump\""},
        {good + "pref Steering int x\n", ":5: \"x\" is not a whole number of 32 bits"},
        {good + "pref Steering int 4294967297\n", ":5: \"4294967297\" is not a whole number of 32 bits"},
        {good + "pref G_Music float 1e50\n", ":5: \"1e50\" is not a finite number of float range"},
        {good + "pref G_Music float nan\n", ":5: \"nan\" is not a finite number of float range"},
        {"patrol replay 1\ncontent zz\n", ":2: content takes one hash"},
        {good + "launch abc\n", ":5: launch takes a build index"},
        {good + "launch 1xyz\n", ":5: launch takes a build index"},
        {good + "f 0x1p-6 thrott", ":5: the recording ends in the middle of this line (it was cut short)"},
        {good + "press \"Menu\\\\q\"\n", ":5: press takes the control's recorded path"},  // a stray escape
        {good + "toggle A//B on\n", ":5: toggle takes the control's recorded path"},      // an empty name
    };
    const std::string path = tempPath("patrol-bad.rec");
    for (const Case& c : cases) {
        writeAll(path, c.text);
        std::string error;
        EXPECT_FALSE(loadReplayFor(path, kContent, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
    // Lines that read but cannot be played stop the replay at their line.
    struct Bad {
        // These lines have to pass loadReplayFor, since a refusal there would fail the test inside
        // replay; the error must come from playing them. For the unknown button just the line
        // number is pinned.
        std::string events, error;
    } bad[] = {
        {"f 0x1p-6 throttle=3\n", "line 5: 3 out of the range of throttle"},
        {"f 0x1p-6 aimx=nan\n", "line 5: \"nan\" in aimx=nan is not a finite number"},
        {"f 0x1p-6 aimx=0.5,inf\n", "line 5: \"inf\" in aimx=0.5,inf is not a finite number"},
        {"f 0x1p-6 t:0:1:nan:3:0:0\n", "line 5: \"t:0:1:nan:3:0:0\" is not a touch"},
        {"f 0x1p-6 jump=1\n", "line 5: unknown action \"jump\""},
        {"press NoSuchButton\n", "line 5: "},
        {"ad close\n", "line 5: the ad answer \"close\" found no such ad showing"},
    };
    for (const Bad& b : bad) {
        writeAll(path, good + b.events);
        ReplayOutcome out = replay(path);
        EXPECT_FALSE(out.ran) << b.events;
        EXPECT_NE(out.error.find(b.error), std::string::npos) << "got: " << out.error;
    }
    std::filesystem::remove(path);
}

// The content's hash covers what the loader reads through a linked folder, and a link that loops back
// ends the walk instead of hanging it.
TEST(BotReplay, TheContentHashFollowsLinkedFoldersOnce) {
    namespace fs = std::filesystem;
    const fs::path root = tempPath("patrol-linked-content");
    fs::remove_all(root);
    fs::create_directories(root / "content");
    fs::create_directories(root / "shared");
    writeAll((root / "content/build.json").string(), "{}");
    writeAll((root / "shared/clips.json").string(), "[1]");
    fs::create_directory_symlink(root / "shared", root / "content/audio");
    fs::create_directory_symlink(root / "content", root / "content/again");  // loops back
    const uint64_t before = contentHash((root / "content").string());
    // The new text is as long as the old one, so a hash of names and sizes alone would not change.
    writeAll((root / "shared/clips.json").string(), "[2]");
    EXPECT_NE(contentHash((root / "content").string()), before) << "a change behind the link goes unseen";
    fs::remove_all(root);
}

// A recording without its end line (the game was killed) plays, and says it has nothing to compare: a
// replay that could not check is no success.
TEST(BotReplay, ARecordingWithoutItsEndStateIsNoSuccess) {
    // A default Replay has no end hash, which makes reportReplay return 1 although the outcome
    // says it ran. Once r.end holds the outcome's own hash, the same call returns 0.
    Replay r;
    ReplayOutcome ran;
    ran.ran = true;
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(reportReplay(r, ran, out), 1);
    std::rewind(out);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_NE(std::string(text, n).find("no recorded end state to compare"), std::string::npos) << text;
    r.end = ran.hash;
    out = std::tmpfile();
    EXPECT_EQ(reportReplay(r, ran, out), 0);
    std::fclose(out);
}

// Each case is recorded as two frames: the first brings the input to the state in before, the
// second carries the changes in between. The lines are then applied to a fresh Input, which must
// show the same values and edges. A tap {1, 0} ends at the 0 it started from, so end values alone
// would lose it.
TEST(BotReplay, ButtonPressesBetweenFramesAndFingersSurviveTheRecording) {
    // What a device did between two frames, as the snapshot saw it, and as the recording gives it back.
    struct Case {
        std::vector<float> before, between;
    } cases[] = {
        {{}, {1.f, 0.f}},       // tapped and let go
        {{}, {1.f}},            // pressed and held
        {{1.f}, {0.f}},         // let go
        {{1.f}, {0.f, 1.f}},    // let go and pressed again
        {{}, {1.f, 0.f, 1.f}},  // a double tap, held
        {{1.f}, {0.f, 1.f, 0.f}},
    };
    const std::string path = tempPath("patrol-edges.rec");
    for (const Case& c : cases) {
        engine::Input original, replayed;
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, error)) << error;
        for (float v : c.before) original.setAction(engine::Action::Fire, v);
        original.setKey(engine::Key::Left, !c.before.empty());
        // beginFrame turns the changes set so far into the frame's snapshot, which is what the
        // recorder is to write, so the recording comes second.
        original.beginFrame();
        recorder.frame(original, 1.0 / 60.0);
        for (float v : c.between) {
            original.setAction(engine::Action::Fire, v);
            original.setKey(engine::Key::Left, v != 0.f);
        }
        original.beginFrame();
        // The fingers on the rig's touch screen in that frame go with it.
        const std::vector<engine::Touch> fingers{
            {3, {0.25f, 0.5f}, {0.f, 0.f}, engine::TouchPhase::Began},
            {7, {0.8f, 0.125f}, {0.01f, -0.02f}, engine::TouchPhase::Moved}};
        recorder.frame(original, 1.0 / 60.0, fingers);
        // The file is read back while the recorder still exists, so the text must have reached it
        // by the end of this call.
        recorder.end(0);
        // No header was written, so readReplay refuses the file. The loop below therefore picks
        // out the frame lines by hand and passes them to applyFrameLine.
        auto r = readReplay(path, error);
        ASSERT_TRUE(!r) << "no content line";
        std::istringstream lines(readAll(path));
        int frame = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("f ", 0) != 0) continue;
            std::vector<std::string> words;
            std::istringstream ws(line);
            for (std::string w; ws >> w;) words.push_back(w);
            double dt = 0;
            std::vector<engine::Touch> touches;
            ASSERT_TRUE(applyFrameLine(words, replayed, dt, error, &touches)) << error;
            EXPECT_DOUBLE_EQ(dt, 1.0 / 60.0);
            replayed.beginFrame();
            ++frame;
            if (frame == 2) {
                ASSERT_EQ(touches.size(), 2u);
                EXPECT_EQ(touches[1].fingerId, 7);
                EXPECT_EQ(touches[1].phase, engine::TouchPhase::Moved);
                // An exact comparison: 0.8 and 0.01 have no exact binary form, so the text must
                // carry enough digits to give back the same float.
                EXPECT_EQ(touches[1].position, glm::vec2(0.8f, 0.125f));
                EXPECT_EQ(touches[1].delta, glm::vec2(0.01f, -0.02f));
            } else {
                EXPECT_TRUE(touches.empty());
            }
        }
        // Without this, a file lacking frame lines would leave the comparisons below with nothing
        // behind them. As the path is reused, lines left from the previous case would push the
        // count past 2.
        ASSERT_EQ(frame, 2);
        for (auto a : {engine::Action::Fire}) {
            EXPECT_EQ(replayed.action(a), original.action(a));
            EXPECT_EQ(replayed.actionDown(a), original.actionDown(a)) << c.between.size();
            EXPECT_EQ(replayed.actionUp(a), original.actionUp(a)) << c.between.size();
        }
        EXPECT_EQ(replayed.getKey(engine::Key::Left), original.getKey(engine::Key::Left));
        EXPECT_EQ(replayed.getKeyDown(engine::Key::Left), original.getKeyDown(engine::Key::Left));
        EXPECT_EQ(replayed.getKeyUp(engine::Key::Left), original.getKeyUp(engine::Key::Left));
    }
    std::filesystem::remove(path);
}

TEST(BotMargins, ARunIsHeldToItsTable) {
    const std::string path = tempPath("patrol-margins.md");
    writeAll(
        path,
        "# Margins\n\n| Level | Margin | Game time |\n|---|---|---|\n| 1 | 0:50 | 16 s |\n| 2 | lost | - |\n"
        "| 3 | 1:00 | 50 s |\n| 4 | 99999999999:00 | 1 s |\n| 5 | 1:75 | 1 s |\n");  // no rows: out of range
    std::string error;
    auto table = readMarginTable(path, error);
    ASSERT_TRUE(table) << error;
    // The lost level counts as a row with an empty margin. Levels 4 and 5 drop out, one for its
    // oversized number and one for its 75 seconds, which leaves 3 rows.
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ(table->at(1), 50);
    EXPECT_FALSE(table->at(2));
    auto level = [](int n, bool won, int margin) {
        BotLevelResult r;
        r.level = n;
        r.won = won;
        r.marginSeconds = margin;
        return r;
    };
    // With a tolerance of 10, level 1 may fall from 50 to 40 and has 45; level 3 beats its 60 with
    // 70.
    EXPECT_EQ(checkMargins({level(1, true, 45), level(2, false, 0), level(3, true, 70)}, *table, 10, stdout),
              0)
        << "within the tolerance; a level the table has lost may be lost";
    // 39 is one second below 50 - 10 = 40.
    EXPECT_EQ(checkMargins({level(1, true, 39)}, *table, 10, stdout), 1) << "far below the table";
    EXPECT_EQ(checkMargins({level(3, false, 0)}, *table, 10, stdout), 1) << "a won level lost";
    writeAll(path, "no table here\n");
    EXPECT_FALSE(readMarginTable(path, error));
    EXPECT_NE(error.find("holds no table of margins"), std::string::npos);
    std::filesystem::remove(path);
}

}  // namespace
