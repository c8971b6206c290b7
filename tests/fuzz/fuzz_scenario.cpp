// The scenario language: an input is a scenario file played by the runner against the real content,
// in memory (settings, analytics), its transcript thrown away.
//
// One input may run 8,000 frames in all (the runner's own limit is per command): time commands beyond
// that are refused here as the runner refuses its own limits, so that a slow input is a real hang.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/kits/builtin.h"
#include "fuzz_support.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"

namespace {

constexpr long long kFramesPerInput = 8000;

void frameBudget(patrol::Session& session) {
    auto left = std::make_shared<long long>(kFramesPerInput);
    auto spend = [left](patrol::Session& s, patrol::Command& c, long long n) {
        if (n > *left) c.usageError("over the fuzzing budget of frames");
        *left -= n;
        engine::World& w = s.app();
        for (long long i = 0; i < n; ++i) w.frame();
    };
    session.define("frames", "frames N", [spend](patrol::Session& s, patrol::Command& c) {
        const int n = c.integer("N");
        c.done();
        if (n < 0) c.usageError("N must not be negative");
        spend(s, c, n);
    });
    session.define("run", "run SECONDS", [spend](patrol::Session& s, patrol::Command& c) {
        const double secs = c.number("SECONDS");
        c.done();
        if (!(secs >= 0 && secs <= 3600)) c.usageError("SECONDS must be from 0 to 3600");
        spend(s, c, std::llround(secs * s.frameRate()));
    });
}

}  // namespace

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
    auto kits = patrol::defaultKits();
    kits.push_back(frameBudget);
    patrol::runScenarioFiles({file}, *registry, options, kits, sink);
    return 0;
}
