#pragma once
// The ads kit's commands: `ads fill|latency|fail-show|watch|skip|close|click|clear`, `expect ad`,
// `expect count ad` and `print ads`, over the simulated ad network of each run.
#include "harness/scenario/session.h"

namespace patrol {

void installAdsCommands(Session& session);

// `*` in `pattern` matches any run of characters (none included); everything else matches itself.
bool adLineMatches(std::string_view pattern, std::string_view line);

}  // namespace patrol
