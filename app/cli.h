#pragma once
// The `patrol` command line: scenario, check, demo, prefs and monkey, with the global options --content,
// --data-dir, --log and --log-file, accepted before or after the subcommand. The same code runs every
// executable built on the engine; each names its types.
//
// Exit status: 0 success; 1 the command ran and found a failure (a scenario expectation, error or
// fault; a content break; a demo step that could not run or a fault; settings that could not be opened
// for `prefs`; a monkey run that failed); 2 wrong arguments or a log file that cannot be opened.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "harness/demo.h"
#include "harness/scenario/session.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace patrol {

// What a program's own subcommand gets to run with.
struct CommandContext {
    const engine::Registry& registry;
    engine::LogSink* echo;  // --log / --log-file, or null
    std::string dataDir;    // --data-dir, or the default one
    const std::vector<KitInstaller>& kits;
    std::string contentDir;           // --content, resolved
    engine::PrefsNotice prefsNotice;  // says on standard error what the settings file must tell the player
};

// A subcommand a program adds (the game's `play` and `shot`): `declare` adds its options to the
// subcommand and returns what runs it once the line is parsed.
struct AppCommand {
    std::string name, description, usage;
    std::function<std::function<int(const CommandContext&)>(CLI::App&)> declare;
};

struct AppSetup {
    std::string program = "patrol";
    // Fills the registry: the engine's own components, then the program's behaviours and shared state.
    std::function<void(engine::Registry&)> registerTypes;
    // The kits whose scenario commands this program carries.
    std::vector<KitInstaller> kits;
    // The story `demo` tells; the engine's own demoScript() when empty.
    std::function<std::vector<DemoStep>()> demo;
    // Subcommands of this program beyond scenario, check, demo and prefs.
    std::vector<AppCommand> commands;
};

// Checks for numbers on the command line, strict about what they take: a whole number from `lo` to `hi`
// (digits only, a minus sign where `lo` is below 0), and a finite number from `lo` to `hi` ("nan" and
// "inf" are no numbers of a range). A refusal says what the option takes.
CLI::Validator wholeNumberIn(long long lo, long long hi);
CLI::Validator finiteNumberIn(double lo, double hi);

// Parses the arguments and runs the subcommand; returns the exit status.
int runApp(int argc, char** argv, const AppSetup& setup);

// The content folder: `given` when not empty; else ./content when it exists; else the source tree's.
std::string resolveContentDir(const std::string& given);

}  // namespace patrol
