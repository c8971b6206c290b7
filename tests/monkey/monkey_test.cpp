// The monkey on the real content: a seed fixes its stream, its printed lines play the same session as a
// scenario, each of its checks catches what it is for, and a dying process names the event.
#include "harness/monkey.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/kits/builtin.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/sprite.h"
#include "engine/platform/prefs.h"
#include "engine/render/backend.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"

namespace {

using patrol::Monkey;
using patrol::MonkeyOptions;
using patrol::MonkeyRules;
using patrol::Session;

// What a run printed.
class Output {
public:
    Output() : file_(open_memstream(&buffer_, &size_)) {}
    ~Output() {
        std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* file() { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

const engine::Registry& gameRegistry() {
    static engine::Registry registry = [] {
        engine::Registry r;
        engine::registerBuiltins(r);
        game::registerAll(r);
        return r;
    }();
    return registry;
}

std::unique_ptr<Session> newSession(std::FILE* out) {
    patrol::ScenarioOptions options;
    options.contentDir = PATROL_SOURCE_DIR "/content";
    auto session = std::make_unique<Session>(gameRegistry(), options, out);
    for (auto& install : patrol::defaultKits()) install(*session);
    return session;
}

// A session and a monkey on it, printing into `out`.
struct MonkeyRun {
    explicit MonkeyRun(MonkeyOptions options, MonkeyRules rules = {})
        : session(newSession(out.file())), monkey(*session, options, std::move(rules), out.file()) {}
    Output out;
    std::unique_ptr<Session> session;
    Monkey monkey;

    engine::World& world() { return session->app(); }
};

// The lines of the stream a run printed ("setup: LINE" and "K: LINE"), without their labels.
std::vector<std::string> streamLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string label = line.substr(0, colon);
        if (label != "setup" && label.find_first_not_of("0123456789") != std::string::npos) continue;
        lines.push_back(line.substr(colon + 2));
    }
    return lines;
}

std::vector<std::string> storedSettings(Session& s) {
    std::vector<std::string> out;
    for (auto& e : s.prefs().entries())
        out.push_back(e.key + "=" +
                      (e.isFloat() ? std::to_string(std::get<float>(e.value))
                                   : std::to_string(std::get<int>(e.value))));
    return out;
}

void setShared(const std::string& field, engine::Value v) {
    const auto& shared = gameRegistry().sharedState();
    shared.info->field(field)->set(shared.instance(), v);
}

}  // namespace

TEST(Monkey, ASeedFixesTheStream) {
    auto stream = [](uint32_t seed) {
        MonkeyRun run({.seed = seed, .events = 150, .from = 0});
        EXPECT_EQ(run.monkey.run(), 0) << run.out.text();
        return streamLines(run.out.text());
    };
    std::vector<std::string> first = stream(4);
    EXPECT_GT(first.size(), 150u);
    EXPECT_EQ(stream(4), first);
    EXPECT_NE(stream(5), first);
}

// One hand on the screen: a scene is acted on once its first frame has run, and at most two taps
// (two fingers) come between two frames.
TEST(Monkey, PlaysAsAPlayerCould) {
    MonkeyRun run({.seed = 3, .events = 600, .from = 0});
    ASSERT_EQ(run.monkey.run(), 0) << run.out.text();
    std::vector<std::string> lines = streamLines(run.out.text());
    auto isTap = [](const std::string& l) {
        return l.starts_with("tap ") || (l.starts_with("ads ") && l != "ads clear");
    };
    int taps = 0, launches = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("frames ")) taps = 0;
        if (isTap(lines[i])) {
            EXPECT_LE(++taps, 2) << "line " << i << ": " << lines[i];
        }
        if (lines[i].starts_with("start ")) {
            ++launches;
            if (i + 1 < lines.size()) {
                EXPECT_TRUE(lines[i + 1].starts_with("frames ")) << lines[i + 1];
            }
        }
    }
    EXPECT_GT(launches, 1);
    EXPECT_GT(run.monkey.stats().taps, 100);
}

TEST(Monkey, ItsLinesReplayAsAScenario) {
    // A returning player (seed 7) who gets into the levels, relaunches and all.
    MonkeyRun run({.seed = 7, .events = 600, .from = 0});
    ASSERT_EQ(run.monkey.run(), 0) << run.out.text();
    std::vector<std::string> lines = streamLines(run.out.text());
    ASSERT_GT(run.monkey.stats().sceneLoads, 5);

    std::FILE* quiet = std::fopen("/dev/null", "w");
    auto replay = newSession(quiet);
    replay->runLines("replay", lines);
    EXPECT_EQ(replay->tally().failures(), 0);
    engine::World& a = run.world();
    engine::World& b = replay->app();
    EXPECT_EQ(b.scenes().active().name, a.scenes().active().name);
    EXPECT_EQ(b.scenes().loadCount(), a.scenes().loadCount());
    EXPECT_EQ(b.clock().frameCount(), a.clock().frameCount());
    EXPECT_EQ(b.clock().timeScale(), a.clock().timeScale());
    EXPECT_EQ(b.objects().objectCount(), a.objects().objectCount());
    EXPECT_EQ(storedSettings(*replay), storedSettings(*run.session));
    replay.reset();
    std::fclose(quiet);
}

struct BrokenCase {
    const char* name;
    uint32_t seed;
    std::function<void(MonkeyRun&)> breakIt;
    const char* failure;  // empty: no failure
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class MonkeyChecks : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(MonkeyChecks, CatchWhatTheyAreFor) {
    const BrokenCase& c = GetParam();
    MonkeyRun run({.seed = c.seed, .events = 100});
    ASSERT_TRUE(run.monkey.begin());
    ASSERT_TRUE(run.monkey.playFrames(2));  // the menu has started (the level locks are written)
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(run.monkey.step()) << run.monkey.failure()->what;
    // Back on the menu, then the break, then one event of frames.
    run.session->command("restart");
    run.session->command("start 0");
    ASSERT_TRUE(run.monkey.playFrames(1));
    c.breakIt(run);
    const long long k = run.monkey.nextEvent();
    const bool ok = run.monkey.playFrames(3);
    if (!*c.failure) {
        EXPECT_TRUE(ok) << run.monkey.failure()->what;
        return;
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(run.monkey.failure()->event, k);
    EXPECT_NE(run.monkey.failure()->what.find(c.failure), std::string::npos) << run.monkey.failure()->what;
}

// Seed 2 installs the game fresh (level 1 open, 2 to 10 locked); seed 1 a returning player with levels 1
// and 2 unlocked.
INSTANTIATE_TEST_SUITE_P(
    Breaks, MonkeyChecks,
    ::testing::Values(
        BrokenCase{"relock", 1, [](MonkeyRun& r) { r.session->prefs().setInt("LEVEL_2_LOCKED", 1); },
                   "LEVEL_2_LOCKED went from 0 (unlocked) to 1 (locked)"},
        BrokenCase{
            "unlock_unwon", 2, [](MonkeyRun& r) { r.session->prefs().setInt("LEVEL_3_LOCKED", 0); },
            "LEVEL_3_LOCKED went from 1 (locked) to 0 (unlocked), but level 2 was not won in this run"},
        BrokenCase{"unlock_deleted", 2, [](MonkeyRun& r) { r.session->prefs().deleteKey("LEVEL_2_LOCKED"); },
                   "LEVEL_2_LOCKED went from 1 (locked) to absent (unlocked), but level 1 was not won"},
        BrokenCase{"unlock_won", 2,
                   [](MonkeyRun& r) {
                       setShared("i_CurrentLevel", engine::Value{engine::ValueKind::Int, int64_t{2}});
                       setShared("gamewin", engine::Value{engine::ValueKind::Bool, true});
                       r.monkey.playFrames(1);
                       setShared("gamewin", engine::Value{engine::ValueKind::Bool, false});
                       r.session->prefs().setInt("LEVEL_3_LOCKED", 0);
                   },
                   ""},
        BrokenCase{
            "no_audio_service", 2,
            [](MonkeyRun& r) { r.world().objects().destroy(r.world().objects().findAny("SoundsManager")); },
            "0 live SoundsManager behaviours; there must be exactly one"},
        BrokenCase{"frozen_load", 2,
                   [](MonkeyRun& r) {
                       r.world().clock().setTimeScale(0);
                       r.world().scenes().requestLoad(1);
                   },
                   "scene 1 (\"Selection\") loaded with the time scale at 0"},
        BrokenCase{"fault", 2,
                   [](MonkeyRun& r) {
                       engine::GameObject o = r.world().objects().findAny("BtnPlay");
                       r.world().objects().reportFault(o.get<engine::Button>(), "press", "went off");
                   },
                   "fault: BtnPlay: Button.press: went off"}),
    [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

TEST(Monkey, FromKPlaysTheEventsBeforeKUnchecked) {
    MonkeyRun run({.seed = 1, .events = 100, .from = 6});
    ASSERT_TRUE(run.monkey.begin());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.monkey.step());
    run.session->prefs().setInt("LEVEL_1_LOCKED", 1);  // a relock at event 3: not looked at
    EXPECT_TRUE(run.monkey.playFrames(1));
    while (run.monkey.nextEvent() < 8) ASSERT_TRUE(run.monkey.step());
    run.session->prefs().setInt("LEVEL_1_LOCKED", 0);  // level 1 needs no win: nothing to say
    EXPECT_TRUE(run.monkey.playFrames(1));
    run.session->prefs().setInt("LEVEL_1_LOCKED", 1);  // a relock at event 9: a failure
    EXPECT_FALSE(run.monkey.playFrames(1));
    EXPECT_EQ(run.monkey.failure()->event, 9);

    std::string text = run.out.text();
    EXPECT_NE(text.find("setup: start 0\n"), std::string::npos);
    EXPECT_EQ(text.find("\n5: "), std::string::npos) << text;
    EXPECT_NE(text.find("\n6: "), std::string::npos) << text;
}

TEST(Monkey, AFailurePrintsItsSeedIndexAndReplay) {
    MonkeyRules rules;
    rules.slowFrame = 0;
    MonkeyRun run({.seed = 7, .events = 100, .scene = 1}, rules);
    EXPECT_EQ(run.monkey.run(), 1);
    std::string text = run.out.text();
    EXPECT_NE(text.find("monkey: FAILED at event 0 of seed 7: frame 1 took"), std::string::npos) << text;
    EXPECT_NE(text.find("    setup: start 1\n    0: frames "), std::string::npos) << text;
    EXPECT_NE(text.find("replay: patrol monkey --seed 7 --events 1 --from 0 --scene 1\n"), std::string::npos)
        << text;
}

TEST(Monkey, ANoRunIsSaidAsSuch) {
    MonkeyRun run({.scene = 3});
    EXPECT_EQ(run.monkey.run(), 2);
    EXPECT_NE(run.out.text().find("monkey: cannot play:"), std::string::npos) << run.out.text();
    EXPECT_NE(run.out.text().find("no scene with build index 3"), std::string::npos) << run.out.text();
}

TEST(MonkeyDeathTest, ADyingProcessNamesTheEvent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MonkeyRun run({.seed = 2, .events = 100});
            run.monkey.begin();
            for (int i = 0; i < 4; ++i) run.monkey.step();
            std::raise(SIGABRT);  // as a failed assert inside event 3 would
        },
        "monkey: the process died at event 3 of seed 2; replay: patrol monkey --seed 2 --events 4 --from 0");
}

// What a finger reaches on the main menu of a fresh installation: the consent question over the privacy
// notice, the menu buttons flying in once the notice is closed.
TEST(Monkey, ReachesOnlyWhatAFingerCan) {
    Output out;
    auto s = newSession(out.file());
    s->command("start 0");
    s->command("frames 1");
    engine::HeadlessRenderBackend backend({1280, 720});
    auto screen = std::make_unique<engine::Screen>(s->app().objects(), s->app().contentDir(), backend);
    auto reaches = [&](const char* name) {
        for (const patrol::Reach& r : patrol::reachableControls(screen->layout(), {1280, 720}))
            if (r.control->gameObject().name() == name) return true;
        return false;
    };
    EXPECT_TRUE(reaches("ConsentAcceptBtn"));
    EXPECT_FALSE(reaches("PolicyAcceptBtn"));  // under the consent question, which is answered first
    EXPECT_FALSE(reaches("BtnPlay"));          // waiting off screen to fly in
    EXPECT_FALSE(reaches("QuitYes"));          // the quit dialog is scaled to nothing
    s->command("tap ConsentAcceptBtn");
    s->command("frames 1");
    EXPECT_FALSE(reaches("ConsentAcceptBtn"));  // its panel is hidden
    EXPECT_TRUE(reaches("PolicyAcceptBtn"));

    // Buttons under the notice's own background are covered where it is drawn.
    auto& accept = s->resolve("PolicyAcceptBtn").get<engine::Sprite>();
    accept.sortingOrder = 0;
    EXPECT_FALSE(reaches("PolicyAcceptBtn"));
    accept.sortingOrder = 7;
    EXPECT_TRUE(reaches("PolicyAcceptBtn"));

    s->command("tap PolicyAcceptBtn");
    s->command("run 2");
    EXPECT_FALSE(reaches("PolicyAcceptBtn"));
    EXPECT_TRUE(reaches("BtnPlay"));
    s->resolve("LeftArrow").get<engine::Button>().enabled = false;
    EXPECT_FALSE(reaches("LeftArrow"));
    s->resolve("MenuCanvas").get<engine::Canvas>().enabled = false;
    EXPECT_FALSE(reaches("BtnPlay"));
    screen.reset();  // before the run it watches
}
