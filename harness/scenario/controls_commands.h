#pragma once
// The controls layer's commands: fingers on the on-screen controls (`touch`), a game controller
// (`pad`), the window losing focus (`focus lost`), and `expect device` / `expect action`.
#include "harness/scenario/session.h"

namespace patrol {

void installControlsCommands(Session& session);

}  // namespace patrol
