// patrol: the game's executable.
#include "app/cli.h"
#include "app/window/bot_window.h"
#include "app/window/game_window.h"
#include "engine/kits/builtin.h"
#include "game/registry.h"
#include "harness/patrol_demo.h"
#include "harness/scenario/runner.h"

int main(int argc, char** argv) {
    patrol::AppSetup setup;
    setup.program = "patrol";
    // Kept as a function because runApp() creates the registry itself, after the command line has
    // been parsed.
    setup.registerTypes = [](engine::Registry& registry) {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
    };
    setup.kits = patrol::defaultKits();
    setup.demo = patrol::gameDemoScript;
    setup.commands = patrol::windowCommands();
    // The bot's commands follow the window's in the same list, and the usage line names them in
    // that order.
    for (auto& c : patrol::botCommands()) setup.commands.push_back(std::move(c));
    return patrol::runApp(argc, argv, setup);
}
