#pragma once
// `patrol bot` and `patrol replay` for the program's command line (bot.h, replay.h), with their
// `--window` runs.
#include <vector>

#include "app/cli.h"

namespace patrol {

std::vector<AppCommand> botCommands();

}  // namespace patrol
