#pragma once
// The screen's commands: what the player would see and where a finger lands, through the headless
// render backend (no window): `screen WxH`, `tap NAME`, `tap X Y`, `expect drawn NAME yes|no` and
// `print frame`.
#include "harness/scenario/session.h"

namespace patrol {

void installScreenCommands(Session& session);

}  // namespace patrol
