// `patrol play` and `patrol shot`.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/cli.h"
#include "app/window/game_window.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/prefs.h"
#include "engine/scene/scene_manager.h"
#include "harness/replay.h"

namespace patrol {

namespace {

// Runs the game in a window for two commands: one plays it live, timed or recorded, the other
// renders a few frames into a PNG. The command table at the end declares the options and returns a
// closure for each command; once parsing has filled the values, the closure passes them to play()
// or shot(). Both turn the shared options into WindowRunOptions, add their own settings and open a
// GameWindow, which owns the session. From there play() loops over pump() and a frame until the
// window quits, while shot() steps the world a fixed number of times and draws once.
struct Common {
    int scene = 0, level = 0, vehicle = 0;
    uint32_t seed = 1;

    // CLI11 keeps references to these members and writes them while parsing, so the object must
    // outlive this call; the commands below hold it in a shared_ptr.
    void declare(CLI::App& c) {
        c.add_option("--scene", scene,
                     "build index of the scene to start on (0 main menu, 1 selection, 2 gameplay)")
            ->check(wholeNumberIn(0, 1000));
        // 0 passes the check too and leaves the level as the shared state has it, since
        // GameWindow::open sends the state command only for values above 0.
        c.add_option("--level", level, "the level the gameplay scene sets up (1 to 8)")
            ->check(wholeNumberIn(0, 8));
        c.add_option("--seed", seed, "seed of the game's random numbers")
            ->check(wholeNumberIn(0, 4294967295));
        c.add_option("--vehicle", vehicle,
                     "the vehicle as the main menu's carousel chooses it (1 to 4; 0: none)")
            ->check(wholeNumberIn(0, 4));
    }
    // prefsPath and analyticsFile stay empty here, which keeps settings and analytics in memory;
    // play() fills them in, shot() does not.
    WindowRunOptions options(const CommandContext& ctx) const {
        WindowRunOptions o;
        o.contentDir = ctx.contentDir;
        o.dataDir = ctx.dataDir;
        o.scene = scene;
        o.level = level;
        o.vehicle = vehicle;
        o.seed = seed;
        return o;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// Returns the exit code: 0 after a normal end, 2 when the recording file cannot be opened, 1 for
// the other failures. benchFrames of 0 means ordinary play, and an empty record means nothing is
// recorded.
int play(const CommandContext& ctx, const Common& common, int width, int height, bool fullscreen,
         int benchFrames, const std::string& record) {
    WindowRunOptions o = common.options(ctx);
    std::error_code ec;
    // With the error_code overload, a directory that cannot be made does not throw and the run
    // goes on.
    std::filesystem::create_directories(o.dataDir, ec);
    o.prefsPath = engine::prefsPath(o.dataDir);
    o.analyticsFile = (std::filesystem::path(o.dataDir) / "analytics.jsonl").string();
    o.prefsNotice = ctx.prefsNotice;
    o.window.width = width;
    o.window.height = height;
    o.window.fullscreen = fullscreen;
    // A timed run must not wait for the display's refresh, or the swap would set the frame time.
    o.window.vsync = benchFrames == 0;
    // A recording starts with the stored settings and the launch, so the app starts once it has them.
    o.start = record.empty();
    // A recording writes down every start choice before the launch, so its replay starts the same way.
    const int level = o.level, vehicle = o.vehicle;
    // Zero makes open() skip its own state commands. The copies above keep the chosen values,
    // which are sent and recorded together further down.
    if (!record.empty()) o.level = o.vehicle = 0;
    std::string error;
    auto game = GameWindow::open(ctx.registry, o, ctx.kits, ctx.echo, stdout, error);
    if (!game) {
        std::cerr << "patrol play: " << error << "\n";
        return 1;
    }
    // Without --record it is never opened, so isOpen() is the test for recording in the rest of
    // the function.
    ReplayRecorder recorder;
    if (!record.empty()) {
        if (!recorder.open(record, error)) {
            std::cerr << "patrol play: " << error << "\n";
            return 2;
        }
        Session& session = game->session();
        // The settings are read before the state and start commands run, so the header holds what
        // the game launches with.
        recorder.header(contentHash(ctx.contentDir), common.seed,
                        level > 0 ? std::vector<int>{level} : std::vector<int>{}, "local",
                        session.prefs().entries());
        try {
            // Each choice is recorded only after the session accepted it; a command that throws
            // ends the run before its line is written.
            if (level > 0) {
                session.command(fmt::format("state i_CurrentLevel {}", level));
                recorder.state("i_CurrentLevel", std::to_string(level));
            }
            if (vehicle > 0) {
                session.command(fmt::format("state bus_Number {}", vehicle));
                recorder.state("bus_Number", std::to_string(vehicle));
            }
            session.command(fmt::format("start {}", o.scene));
        } catch (const std::exception& e) {
            std::cerr << "patrol play: " << e.what() << "\n";
            return 1;
        }
        recorder.launch(o.scene);
        // Clicks reach both callbacks through pump(), so an action is written down ahead of the
        // recorder.frame() call of the same turn. They hold references to locals of play() and to
        // the session, so they must not be called after either is gone.
        game->onControl = [&](engine::Component& c) { recorder.control(session, c); };
        game->onAd = [&](std::string_view answer) { recorder.ad(std::string(answer)); };
    }
    using Clock = std::chrono::steady_clock;
    // Taken after the launch, so the time spent loading the first scene does not become the first
    // frame's dt.
    auto last = Clock::now();
    if (benchFrames > 0) {
        // The controls stay idle; every frame is timed from the start of one to the start of the next.
        std::vector<double> all, steady;
        // Processor time over every thread (the rasteriser's too): on a busy machine the wall clock
        // measures the neighbours as much as the game.
        auto cpuMs = [](clockid_t clock) {
            // Seconds and nanoseconds become milliseconds: 2 s and 500,000,000 ns give 2000 + 500
            // = 2500.
            timespec t{};
            clock_gettime(clock, &t);
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
        };
        const double cpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID), mainStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        // Closing the window ends the run early, which is why the report counts all.size() and not
        // benchFrames.
        for (int i = 0; i < benchFrames && game->pump(); ++i) {
            const auto start = Clock::now();
            // The step is fixed at 1/60 s however long drawing takes, so the game's progress does
            // not depend on the machine's speed. frame() is used and not playFrame(), so an ad in
            // front does not hold the world still.
            const bool loaded = game->frame(1.0 / 60.0);
            if (recorder.isOpen()) recorder.frame(game->world().input(), 1.0 / 60.0);
            // GL may only queue the drawing; waiting for it to finish puts the rendering itself
            // inside the measured time.
            glFinish();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            all.push_back(ms);
            // A frame that loaded a scene counts in `all` alone, so loads do not distort the
            // percentiles.
            if (!loaded) steady.push_back(ms);
        }
        const auto& stats = game->gl().stats();
        std::printf(
            "%zu frames at %dx%d on %s; the last drew %d mesh parts (%d in the shadow map), %d vertices, in "
            "%d draw calls\n",
            all.size(), game->window().drawableSize().x, game->window().drawableSize().y,
            game->window().glDescription().c_str(), stats.instances, stats.shadowInstances, stats.vertices,
            stats.drawCalls);
        // Either list can be empty, for example when the window closes before the first frame;
        // max_element would then return end(), which must not be dereferenced.
        std::printf(
            "frame time: p50 %.2f ms, p99 %.2f ms, max %.2f ms (outside scene loads; max with loads %.2f "
            "ms)\n",
            percentile(steady, 0.5), percentile(steady, 0.99),
            steady.empty() ? 0.0 : *std::max_element(steady.begin(), steady.end()),
            all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()));
        // At least 1, so that a run without frames does not divide by zero.
        const double n = static_cast<double>(std::max<size_t>(all.size(), 1));
        std::printf("processor time a frame: %.2f ms over all threads, %.2f ms of them on the main thread\n",
                    (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / n,
                    (cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart) / n);
    }
    // Skipped after a timed run, which goes straight on to finishing its recording.
    while (benchFrames == 0 && game->pump()) {
        const auto now = Clock::now();
        // The real time since the previous turn began, so game time follows the wall clock.
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        dt = std::max(dt, 0.0);  // a stall is a long frame: the world caps its physics steps
        std::vector<engine::Touch> touches;
        // Copied before the step, because playFrame() also runs the input's end-of-frame work and
        // the recording needs the touches this frame started with.
        if (recorder.isOpen()) touches = engine::TouchScreen::of(game->world()).touches;
        // Behind a full-screen ad the world holds still: no frame of the game to write down.
        if (game->playFrame(dt) && recorder.isOpen()) recorder.frame(game->world().input(), dt, touches);
    }
    if (recorder.isOpen()) {
        // Hashed while the game is still alive, since leaving the function destroys the window and
        // ends the run.
        const uint64_t hash = endStateHash(game->session());
        recorder.end(hash);
        // Checked after end(), so that a failure in the last write is caught as well.
        if (!recorder.good()) {
            std::cerr << "patrol play: the recording " << record << " could not be written in full\n";
            return 1;
        }
        std::printf("recorded %s, end state %s\n", record.c_str(), hashText(hash).c_str());
    }
    return 0;
}

// Returns 2 for a malformed --size or --pref and 1 when the window, the scene or the PNG fails.
int shot(const CommandContext& ctx, const Common& common, int frames, const std::string& size,
         const std::string& out, const std::vector<std::string>& prefs) {
    WindowRunOptions o = common.options(ctx);
    int w = 0, h = 0;
    // Both numbers must parse: "1280x720" yields 2, while "1280" yields 1 and is refused.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
        std::cerr << "patrol shot: --size takes WIDTHxHEIGHT, e.g. 1280x720 (got \"" << size << "\")\n";
        return 2;
    }
    for (const std::string& p : prefs) {
        // Splits at the first '=': "a=3" becomes key "a" with value 3.
        auto eq = p.find('=');
        int value = 0;
        if (eq == std::string::npos || std::sscanf(p.c_str() + eq + 1, "%d", &value) != 1) {
            std::cerr << "patrol shot: --pref takes KEY=INTEGER (got \"" << p << "\")\n";
            return 2;
        }
        // open() sends these as pref commands before it starts the scene, so the scene already
        // sees them.
        o.prefs.emplace_back(p.substr(0, eq), value);
    }
    o.window.width = w;
    o.window.height = h;
    o.window.hidden = true;
    o.window.vsync = false;
    o.window.needsDisplay = false;
    // Without the desktop, open() creates neither the sound device nor the link and rumble
    // backend.
    o.desktop = false;
    std::string error;
    auto game = GameWindow::open(ctx.registry, o, ctx.kits, ctx.echo, stdout, error);
    if (!game) {
        std::cerr << "patrol shot: " << error << "\n";
        return 1;
    }
    // Fixed steps of 1/60 s, as headless runs take them: the same shot every time.
    for (int i = 0; i < frames; ++i) {
        // The result is ignored, so the requested number of frames runs even if the game asks to
        // quit.
        game->pump();
        // Steps the world directly and draws nothing; the single present() after the loop lays out
        // and draws the final state. world() is fetched anew each turn because a restart replaces
        // it.
        game->world().frame(1.0 / 60.0);
    }
    game->present();
    glm::ivec2 px;
    // readPixels fills px with the size of the image it read, which the PNG and the printed line
    // then use.
    std::vector<uint8_t> rgba = game->gl().readPixels(px);
    if (!engine::sdl::writePng(out, rgba, px, error)) {
        std::cerr << "patrol shot: " << error << "\n";
        return 1;
    }
    std::printf("%s: %dx%d, scene \"%s\" after %d frames\n", out.c_str(), px.x, px.y,
                game->world().scenes().active().name.c_str(), frames);
    return 0;
}

}  // namespace

std::vector<AppCommand> windowCommands() {
    AppCommand playCommand{
        "play", "play the game in a window",
        "play [--scene N] [--level L] [--width W --height H] [--fullscreen] [--seed S] [--vehicle V] "
        "[--bench-frames N] [--record FILE]",
        [](CLI::App& c) {
            // CLI11 writes through references after this lambda has returned, so the values live
            // in shared_ptrs, and the returned closure's copies keep them alive until the command
            // runs.
            auto common = std::make_shared<Common>();
            auto width = std::make_shared<int>(1280), height = std::make_shared<int>(720);
            auto fullscreen = std::make_shared<bool>(false);
            auto bench = std::make_shared<int>(0);
            auto record = std::make_shared<std::string>();
            common->declare(c);
            c.add_option("--width", *width, "window width (default 1280)")->check(wholeNumberIn(16, 8192));
            c.add_option("--height", *height, "window height (default 720)")->check(wholeNumberIn(16, 8192));
            c.add_flag("--fullscreen", *fullscreen, "start in full screen (F11 toggles)");
            // The upper bound of 216000 frames is an hour of game time at 1/60 s a frame.
            c.add_option("--bench-frames", *bench,
                         "play N frames with the controls idle and print frame-time p50, p99 and max")
                ->check(wholeNumberIn(0, 216000));
            c.add_option("--record", *record,
                         "write every frame's inputs into this recording (patrol replay plays it)");
            // The pointers are read only when the command runs, after parsing; reading them
            // earlier would pass on the defaults.
            return [=](const CommandContext& ctx) {
                return play(ctx, *common, *width, *height, *fullscreen, *bench, *record);
            };
        }};
    AppCommand shotCommand{
        "shot", "render a scene after some frames into a PNG",
        "shot [--scene N] [--level L] [--vehicle V] [--frames F] [--size WxH] [--pref KEY=INT]... OUT.png",
        [](CLI::App& c) {
            auto common = std::make_shared<Common>();
            // 30 steps of 1/60 s are half a second of game time.
            auto frames = std::make_shared<int>(30);
            auto size = std::make_shared<std::string>("1280x720");
            auto out = std::make_shared<std::string>();
            auto prefs = std::make_shared<std::vector<std::string>>();
            common->declare(c);
            c.add_option("--frames", *frames, "frames to play before the shot (default 30)")
                ->check(wholeNumberIn(0, 216000));
            // Kept as text here; shot() parses it and checks its range.
            c.add_option("--size", *size, "image size (default 1280x720)");
            c.add_option("--pref", *prefs, "a stored setting for the run, KEY=INTEGER (repeatable)");
            c.add_option("OUT", *out, "the PNG file to write")->required();
            return
                [=](const CommandContext& ctx) { return shot(ctx, *common, *frames, *size, *out, *prefs); };
        }};
    return {playCommand, shotCommand};
}

}  // namespace patrol
