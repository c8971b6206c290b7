// Unloading a scene: every root that is not persistent goes, with its children, in one pass.
#include <benchmark/benchmark.h>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace {

struct Prop final : Component {};

// `roots` roots named in a few repeating names (as scenes repeat "Cube", "Tree" ...), each with one child.
void BM_UnloadScene(benchmark::State& state) {
    Registry registry;
    registry.add<Prop>("Prop");
    DevLog log;
    MemoryPrefs prefs;
    const auto roots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            World world(WorldServices{registry, log, prefs, "."});
            ObjectStore& store = world.objects();
            for (int i = 0; i < roots; ++i) {
                GameObject r = store.createObject("Prop" + std::to_string(i % 8));
                store.createObject("Part", r).add<Prop>();
            }
            store.flushAwake();
            state.ResumeTiming();
            store.destroySceneObjects();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["objects"] = 2.0 * roots;
}
BENCHMARK(BM_UnloadScene)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
