// One frame of a populated world, and find by name in it.
#include <benchmark/benchmark.h>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace {

// A little work per frame: count down a clock and nudge the object.
struct Ticker final : Behaviour {
    float seconds = 60;
    void update() override {
        seconds -= deltaTime();
        if (seconds < 0) seconds = 60;
        auto t = transform();
        t.setLocalPosition(t.localPosition() + glm::vec3(0, 0, 0.01f));
    }
};

struct Fixture {
    Registry registry;
    DevLog log;
    MemoryPrefs prefs;
    std::unique_ptr<World> world;

    // 5,000 objects in groups of ten (a root with nine children); every fifth object carries a behaviour.
    Fixture() {
        registry.add<Ticker>("Ticker");
        world = std::make_unique<World>(WorldServices{registry, log, prefs, "."});
        GameObject root;
        for (int i = 0; i < 5000; ++i) {
            GameObject o =
                world->objects().createObject("Object" + std::to_string(i), i % 10 ? root : GameObject{});
            if (i % 10 == 0) root = o;
            if (i % 5 == 0) o.add<Ticker>();
        }
        world->frame();
    }
};

void BM_Frame5000Objects1000Behaviours(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.world->frame();
    state.counters["behaviours"] = static_cast<double>(f.world->objects().behaviours().size());
}
BENCHMARK(BM_Frame5000Objects1000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
    Fixture f;
    int i = 0;
    const std::vector<std::string> names = {"Object17", "Object2503", "Object4999", "Object100", "Missing"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.world->objects().find(names[i++ % names.size()]));
    }
}
BENCHMARK(BM_FindByName);

}  // namespace
