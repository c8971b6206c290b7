#pragma once
#include <vector>

#include "harness/demo.h"

namespace patrol {

// The story `patrol demo` tells on the game's real content.
std::vector<DemoStep> gameDemoScript();

}  // namespace patrol
