#pragma once
#include <vector>

#include "app/demo.h"

namespace patrol {

// The story `patrol demo` tells on the game's real content.
std::vector<DemoStep> gameDemoScript();

}  // namespace patrol
