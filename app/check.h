#pragma once
#include <cstdio>
#include <string>

#include "engine/core/registry.h"
#include "engine/platform/dev_log.h"

namespace patrol {

// `patrol check`: prints every break of the content contract, or "content OK: N scenes". Returns the
// exit status (0 when the content holds).
int runCheck(const std::string& contentDir, const engine::Registry& registry, engine::DevLog& log,
             std::FILE* out);

}  // namespace patrol
