// `patrol bot` and `patrol replay`, headless or in the window, and the window's host for them.
#include "app/window/bot_window.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/cli.h"
#include "app/window/game_window.h"
#include "game/level/level_facts.h"
#include "harness/bot.h"
#include "harness/replay.h"

namespace patrol {

namespace {

// The window as the bot's and the replay's host: every frame is drawn, and paced to real time.
class WindowHost final : public PlayHost {
public:
    // Keeps only a reference, so the GameWindow must outlive the host; the callers below declare
    // the window first for that.
    explicit WindowHost(GameWindow& game) : game_(game) {}
    Session& session() override { return game_.session(); }
    // Asked of the current screen on each call, so the answer follows a change of screen during a
    // run.
    engine::InterfaceLayout layout() override { return game_.currentScreen().layout(); }
    glm::vec2 screenSize() override { return glm::vec2(game_.window().drawableSize()); }
    bool alive() override { return !game_.quit(); }
    // The clock is read before the events are pumped, so the time spent on them counts toward the
    // frame that runFrame paces. It has to run before each runFrame, which would otherwise sleep
    // against an old start.
    bool beforeFrame() override {
        start_ = std::chrono::steady_clock::now();
        return game_.pump();
    }

protected:
    // Sleeps only for what is left of the frame. With dt at 1/60 s, about 16.7 ms, and 5 ms
    // already spent since beforeFrame, it waits about 11.7 ms. A frame that overran finds its
    // deadline past and goes on at once, and the next one starts from a fresh clock reading, so
    // lost time is not made up.
    bool runFrame(double dt) override {
        game_.frame(dt);
        std::this_thread::sleep_until(start_ + std::chrono::duration<double>(dt));
        return true;
    }

private:
    GameWindow& game_;
    std::chrono::steady_clock::time_point start_;
};

// Returns null when the window can't be opened, with the reason already printed under the
// command's name in who; callers only have to turn null into an exit status.
std::unique_ptr<GameWindow> openWindow(const CommandContext& ctx, uint32_t seed,
                                       const std::vector<engine::PrefEntry>& prefs, const std::string& who) {
    WindowRunOptions o;
    o.contentDir = ctx.contentDir;
    o.dataDir = ctx.dataDir;
    o.seed = seed;
    o.start = false;
    // Only whole-number entries are passed on. The float test comes first because std::get<int>
    // throws when the variant holds another type.
    for (const engine::PrefEntry& e : prefs)
        if (!e.isFloat()) o.prefs.emplace_back(e.key, std::get<int>(e.value));
    std::string error;
    auto game = GameWindow::open(ctx.registry, o, ctx.kits, ctx.echo, stdout, error);
    if (!game) std::cerr << "patrol " << who << ": " << error << "\n";
    return game;
}

// Level 0 stands for no level given. So 3 without all gives {3}, while 0, or any level with all,
// gives 1 up to kLevelsToPlay in order.
std::vector<int> chosenLevels(int level, bool all) {
    if (level != 0 && !all) return {level};
    std::vector<int> levels;
    for (int n = 1; n <= game::kLevelsToPlay; ++n) levels.push_back(n);
    return levels;
}

// Exits with 1 when the window doesn't open and 2 when the recording can't be opened; otherwise
// botStatus, or runBot without a window, decides.
int bot(const CommandContext& ctx, int level, bool all, uint32_t seed, const std::string& record, bool window,
        double fps, const std::string& margins, const std::string& lose) {
    BotOptions options;
    options.levels = chosenLevels(level, all);
    options.lose = lose;
    options.seed = seed;
    // The option check keeps fps between 10 and 240, so there is no division by zero and the step
    // lies between 0.1 s and about 0.0042 s.
    options.frameStep = 1.0 / fps;
    ScenarioOptions scenario{ctx.contentDir, "", false, ctx.echo};
    if (!window) return runBot(ctx.registry, scenario, ctx.kits, options, record, margins, stdout);

    auto game = openWindow(ctx, seed, botInstallation(), "bot");
    if (!game) return 1;
    Session& session = game->session();
    // Sent before the recording's header is written, which names the same "local" mode; change the
    // two together.
    session.command("online local");
    WindowHost host(*game);
    ReplayRecorder recorder;
    if (!record.empty()) {
        std::string error;
        if (!recorder.open(record, error)) {
            std::cerr << "patrol bot: " << error << "\n";
            return 2;
        }
        // Written before any level is played, so the preferences it stores are those the run
        // starts from.
        recorder.header(contentHash(ctx.contentDir), seed, options.levels, "local",
                        session.prefs().entries());
        host.record(&recorder);
        // A click of the watching player counts too.
        game->onControl = [&](engine::Component& c) { recorder.control(session, c); };
        // Both callbacks hold references to locals of this function, so they are valid only while
        // it runs.
        game->onAd = [&](std::string_view answer) { recorder.ad(std::string(answer)); };
    }
    const auto t0 = std::chrono::steady_clock::now();
    auto results = playLevels(host, options, stdout);
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The recorder is open only if a file was named. The hash is taken once the last level is
    // over, as the state a replay should end in.
    if (recorder.isOpen()) {
        const uint64_t hash = endStateHash(session);
        recorder.end(hash);
        std::printf("recorded %s, end state %s\n", record.c_str(), hashText(hash).c_str());
    }
    return botStatus(results, real, margins, stdout);
}

// Exits with 2 when the recording can't be loaded and 1 when the window doesn't open. The
// recording is loaded first because the window needs its seed.
int replay(const CommandContext& ctx, const std::string& file, bool window) {
    ScenarioOptions scenario{ctx.contentDir, "", false, ctx.echo};
    if (!window) return runReplay(ctx.registry, scenario, ctx.kits, file, stdout);
    std::string error;
    auto r = loadReplayFor(file, ctx.contentDir, error);
    if (!r) {
        std::cerr << "patrol replay: " << error << "\n";
        return 2;
    }
    auto game = openWindow(ctx, r->seed, {}, "replay");
    if (!game) return 1;
    // Has to come before playReplay, which feeds the recorded run to this session.
    prepareSession(game->session(), *r);
    WindowHost host(*game);
    return reportReplay(*r, playReplay(host, *r), stdout);
}

}  // namespace

std::vector<AppCommand> botCommands() {
    AppCommand botCommand{
        "bot", "play the missions by itself and tell how each went",
        "bot [--level N | --all] [--lose WAY] [--seed S] [--record FILE] [--window] [--fps F] [--margins "
        "FILE]",
        [](CLI::App& c) {
            // The options are bound by reference and filled in when the command line is parsed,
            // after this function has returned. Shared pointers keep the values alive until then,
            // and the returned lambda holds copies of them.
            auto level = std::make_shared<int>(0);
            auto all = std::make_shared<bool>(false);
            auto seed = std::make_shared<uint32_t>(1);
            auto record = std::make_shared<std::string>();
            auto window = std::make_shared<bool>(false);
            auto fps = std::make_shared<double>(60.0);
            auto margins = std::make_shared<std::string>();
            auto lose = std::make_shared<std::string>();
            // The range starts at 1, so a level of 0 can only mean that the option was left out.
            auto* lv = c.add_option("--level", *level, "the level to play (1 to 8)")
                           ->check(CLI::Range(1, game::kLevelsToPlay));
            c.add_flag("--all", *all, "play the eight levels in order (the default)")->excludes(lv);
            // The upper bound is the largest uint32_t, so an accepted seed always fits.
            c.add_option("--seed", *seed, "seed of the game's random numbers (default 1)")
                ->check(wholeNumberIn(0, 4294967295));
            c.add_option("--record", *record, "write the run's inputs into this recording");
            c.add_flag("--window", *window, "show the run in the window, at normal speed");
            c.add_option("--fps", *fps, "frames per second of game time (default 60)")
                ->check(finiteNumberIn(10.0, 240.0));
            c.add_option(
                "--margins", *margins,
                "hold the run to the table of margins in this file (the README's): exit 0 when every level "
                "it has won is won, with no less than its margin minus 10 s");
            // Excluding by name looks the option up at once, so --margins has to be added before
            // this one.
            c.add_option("--lose", *lose,
                         "lose each level that way instead of winning it: road, boat, forbidden, traffic, "
                         "clock, officer, "
                         "offer (the rewarded video, then the win), or all of the level's ways; exit 0 when "
                         "each ended "
                         "as asked")
                ->check(CLI::IsMember(
                    {"road", "boat", "forbidden", "traffic", "clock", "officer", "offer", "all"}))
                ->excludes("--margins");
            // Captures the pointers, not the values, which are read only when the command runs.
            return [=](const CommandContext& ctx) {
                return bot(ctx, *level, *all, *seed, *record, *window, *fps, *margins, *lose);
            };
        }};
    AppCommand replayCommand{
        "replay", "play a recording again and print its end-state hash", "replay FILE [--window]",
        [](CLI::App& c) {
            auto file = std::make_shared<std::string>();
            auto window = std::make_shared<bool>(false);
            c.add_option("FILE", *file, "a recording of patrol play or patrol bot")->required();
            c.add_flag("--window", *window, "show it in the window, at normal speed");
            return [=](const CommandContext& ctx) { return replay(ctx, *file, *window); };
        }};
    return {botCommand, replayCommand};
}

}  // namespace patrol
