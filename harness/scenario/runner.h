#pragma once
// Playing scenario files: `patrol scenario FILE...`.
#include <cstdio>
#include <string>
#include <vector>

#include "harness/scenario/session.h"

namespace patrol {

// The kits this build carries, each adding its commands to every session.
std::vector<KitInstaller> defaultKits();

// Plays every file, each in a session of its own, printing to `out`, and ends with the one line
// "N passed, M failed" (M counts failed expectations, commands that could not run and faults the files
// did not expect).
Tally runScenarioFiles(const std::vector<std::string>& files, const engine::Registry& registry,
                       const ScenarioOptions& options, const std::vector<KitInstaller>& kits, std::FILE* out);

}  // namespace patrol
