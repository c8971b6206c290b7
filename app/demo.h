#pragma once
// `patrol demo`: a built-in session played headless on the real content, told in plain words.
//
// The script is a list of steps. Each step may act on the world directly, then runs scenario commands
// (the language of `patrol scenario`), then tells its sentence with the placeholders filled from the
// world as it is after the step:
//   {scene} the active scene's name   {index} its build index   {objects} objects alive
//   {frames} frames run so far        {time} game seconds        {realtime} real seconds
//   {timescale} the time scale
// demoScript() is the engine's own story (scene loads, time scale); the game's executable tells the
// game's story instead (app/patrol_demo.cpp). A step with `tell` says what tell() returns instead of the
// sentence.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/scenario/session.h"

namespace patrol {

struct DemoStep {
    std::function<void(engine::World&)> act;  // optional; runs before the commands
    std::vector<std::string> commands;
    std::string sentence;
    std::function<std::string(engine::World&)> tell;  // optional; replaces the sentence
};

std::vector<DemoStep> demoScript();

// Fills the placeholders of a sentence from the world.
std::string narrate(const std::string& sentence, engine::World& world);

// Plays the script; returns the exit status (non-zero when a step could not run).
int runDemo(const std::vector<DemoStep>& script, const engine::Registry& registry,
            const ScenarioOptions& options, const std::vector<KitInstaller>& kits, std::FILE* out);

}  // namespace patrol
