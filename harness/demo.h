#pragma once
// `patrol demo`: a built-in session played headless on the real content, told in plain words.
//
// The script is a list of steps. Each step may act on the world directly, then runs scenario commands
// (the language of `patrol scenario`), then tells its sentence with the placeholders filled from the
// world as it is after the step:
//   {scene} the active scene's name   {index} its build index   {objects} objects alive
//   {frames} frames run in this run   {timescale} the time scale
//   {time} seconds on the game clock (scaled time)
//   {realtime} seconds of unscaled game time, i.e. simulated time (the frames run × the frame step)
//   {walltime} seconds of real time the demo has taken so far (the wall clock)
// demoScript() is the engine's own story (scene loads, time scale); the game's executable tells the
// game's story instead (harness/patrol_demo.cpp). A step with `tell` says what tell() returns instead of the
// sentence. A step whose `act` throws stops the demo (the game's story uses that to refuse a level no
// player could have reached).
//
// Exit status: 0 when every step ran and the game's code met no fault; 1 when a step could not run or
// a fault was caught at a callback boundary (the faults are listed at the end).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "harness/scenario/session.h"

namespace patrol {

struct DemoStep {
    std::function<void(engine::World&)> act;  // optional; runs before the commands
    std::vector<std::string> commands;
    std::string sentence;
    std::function<std::string(engine::World&)> tell;  // optional; replaces the sentence
};

std::vector<DemoStep> demoScript();

// Fills the placeholders of a sentence from the world; `wallSeconds` fills {walltime}.
std::string narrate(const std::string& sentence, engine::World& world, double wallSeconds = 0.0);

// Plays the script; returns the exit status.
int runDemo(const std::vector<DemoStep>& script, const engine::Registry& registry,
            const ScenarioOptions& options, const std::vector<KitInstaller>& kits, std::FILE* out);

}  // namespace patrol
