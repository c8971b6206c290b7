// The scenario language: an input is a scenario file played by the runner against the real content,
// in memory (settings, analytics), its transcript thrown away.
#include <cstdint>
#include <cstdio>

#include "app/scenario/runner.h"
#include "engine/kits/builtin.h"
#include "fuzz_support.h"
#include "game/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Registry* registry = [] {
        auto* r = new engine::Registry;
        engine::registerBuiltins(*r);
        game::registerAll(*r);
        return r;
    }();
    static std::FILE* sink = std::fopen("/dev/null", "w");
    static const std::string file = (fuzz::scratch() / "fuzz.scn").string();
    fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    patrol::ScenarioOptions options{PATROL_CONTENT_DIR, "", false, nullptr};
    patrol::runScenarioFiles({file}, *registry, options, patrol::defaultKits(), sink);
    return 0;
}
