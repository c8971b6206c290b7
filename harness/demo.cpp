/*
 * Plays a scripted session and prints a told sentence for each step that completes. runDemo()
 * builds one Session, installs the kits, then takes the steps in order: the step acts on the
 * world, its commands run, the log is searched for refused scene loads, and narrate() fills the
 * sentence. The steps share that session, so the clock, the active scene and the time scale carry
 * over and their order matters. A step that throws ends the story, but faults and error lines are
 * still reported after it.
 */
#include "harness/demo.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/scene/scene_manager.h"

namespace patrol {

// The step that sets the time scale to 0 needs the later one that sets it back to 1; otherwise the
// game clock would stand still while that sentence says it moves on.
std::vector<DemoStep> demoScript() {
    return {
        {{},
         {"start 0"},
         "The app starts on build index {index}, the scene \"{scene}\", with {objects} objects."},
        {{},
         {"run 2"},
         "Two seconds go by: {frames} frames at 60 frames per second, and the game clock reads {time} s."},
        {{},
         {"load 1", "frames 1"},
         "Game code asks for build index 1; at the end of the next frame \"{scene}\" is the active scene, "
         "with "
         "{objects} objects."},
        {[](engine::World& w) { w.clock().setTimeScale(0.f); },
         {"run 1"},
         "The time scale drops to {timescale} and a second of unscaled time passes: the game clock stays at "
         "{time} s while the unscaled clock reaches {realtime} s."},
        {[](engine::World& w) { w.clock().setTimeScale(1.f); },
         {"run 1"},
         "Back at a time scale of {timescale}, one more second moves the game clock on to {time} s."},
        {{}, {"load 2", "frames 1"}, "On to build index 2: \"{scene}\" is loaded, with {objects} objects."},
        {{},
         {"run 1"},
         "The demo ends after {frames} frames ({realtime} s of simulated time); the whole demo took "
         "{walltime} s of real time."},
    };
}

std::string narrate(const std::string& sentence, engine::World& world, double wallSeconds) {
    const auto& scene = world.scenes().active();
    const auto& clock = world.clock();
    auto number = [](double d) { return fmt::format("{:.2f}", d); };
    const std::pair<std::string, std::string> fills[] = {
        {"{scene}", scene.name},
        {"{index}", fmt::format("{}", scene.buildIndex)},
        {"{objects}", fmt::format("{}", world.objects().objectCount())},
        {"{frames}", fmt::format("{}", clock.frameCount())},
        {"{time}", number(clock.time())},
        {"{realtime}", number(clock.realtimeSinceStartup())},
        {"{timescale}", fmt::format("{:g}", clock.timeScale())},
        {"{walltime}", number(wallSeconds)},
    };
    // Works on a copy, one key after the other. The search goes on behind each inserted value, so
    // a scene name that itself holds "{scene}" cannot loop; a placeholder that is not in the table
    // stays as written.
    std::string out = sentence;
    for (auto& [key, value] : fills)
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    return out;
}

int runDemo(const std::vector<DemoStep>& script, const engine::Registry& registry,
            const ScenarioOptions& options, const std::vector<KitInstaller>& kits, std::FILE* out) {
    Session session(registry, options, out);
    for (auto& install : kits) install(session);
    // The clock starts once the session and its kits are up, so {walltime} leaves their setup out.
    const auto began = std::chrono::steady_clock::now();
    auto wallSeconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    std::fprintf(out, "Patrol demo on %s\n", options.contentDir.c_str());
    int status = 0;
    for (const DemoStep& step : script) {
        try {
            // Marks where this step's log lines begin: with 12 lines so far, the check below
            // starts at index 12.
            const size_t logged = session.logRecord().lines().size();
            if (step.act) step.act(session.ensureWorld());
            for (const std::string& c : step.commands) session.command(c);
            // A load the game asked for that the scene manager refused: the story cannot go on as told.
            const auto& lines = session.logRecord().lines();
            // A prefix test. The throw lands in the catch below, so a refused load ends the demo
            // like a failing command, before the step's sentence is printed.
            for (size_t i = logged; i < lines.size(); ++i)
                if (lines[i].level == engine::LogLevel::Error &&
                    lines[i].text.rfind("cannot load scene ", 0) == 0)
                    throw std::runtime_error(lines[i].text);
            engine::World& world = session.ensureWorld();
            std::string said = step.tell ? step.tell(world) : step.sentence;
            std::fprintf(out, "- %s\n", narrate(said, world, wallSeconds()).c_str());
        } catch (const std::exception& e) {
            std::fprintf(out, "The demo stopped: %s\n", e.what());
            status = 1;
            break;
        }
    }
    // A fault in the scenes' own code fails the demo, as it fails a scenario; other error lines (an ad
    // that could not load, say) are part of the story.
    const auto& faults = session.faults();
    if (!faults.empty()) {
        std::fprintf(out, "The game's code met %zu fault%s on the way:\n", faults.size(),
                     faults.size() == 1 ? "" : "s");
        for (const std::string& f : faults) std::fprintf(out, "  %s\n", f.c_str());
        status = 1;
    }
    size_t errors = 0;
    // Lines marked as faults were covered above and are left out here. This count does not change
    // the status.
    for (auto& l : session.logRecord().lines()) errors += l.level == engine::LogLevel::Error && !l.fault;
    if (errors)
        std::fprintf(out, "The development log holds %zu %serror line%s (run with --log to see them).\n",
                     errors, faults.empty() ? "" : "other ", errors == 1 ? "" : "s");
    return status;
}

}  // namespace patrol
