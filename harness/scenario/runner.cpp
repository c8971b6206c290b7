#include "harness/scenario/runner.h"

#include "harness/scenario/ads_commands.h"
#include "harness/scenario/controls_commands.h"
#include "harness/scenario/screen_commands.h"

namespace patrol {

std::vector<KitInstaller> defaultKits() {
    // The ads kit defines "ads", "expect ad", "expect count ad" and "print ads" over the unavailable ones;
    // the screen kit what the player sees and taps (headless); the controls kit fingers, controllers and
    // focus.
    return {installAdsCommands, installScreenCommands, installControlsCommands};
}

Tally runScenarioFiles(const std::vector<std::string>& files, const engine::Registry& registry,
                       const ScenarioOptions& options, const std::vector<KitInstaller>& kits,
                       std::FILE* out) {
    Tally total;
    for (const std::string& file : files) {
        Session session(registry, options, out);
        for (auto& install : kits) install(session);
        session.runFile(file);
        total.passed += session.tally().passed;
        total.failed += session.tally().failed;
        total.errors += session.tally().errors;
        total.faults += session.tally().faults;
    }
    std::fprintf(out, "%d passed, %d failed\n", total.passed, total.failures());
    std::fflush(out);
    return total;
}

}  // namespace patrol
