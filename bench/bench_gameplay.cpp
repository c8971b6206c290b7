// Whole frames of the gameplay scene, one level shown, as a headless run plays them (nothing is drawn):
// every behaviour, the physics steps with their hooks, the tickers, the listener and the sound mix.
// Nobody drives: the traffic, the enemies and the level's clock go on by themselves.
//
// Each benchmark loads the scene with its level, lets 120 frames pass (the level set up, the car settled),
// then times the same 600 frames of 1/60 s (10 s of game time, well inside every level's time limit).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/kits/builtin.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game/state/game_manager.h"

using namespace engine;

namespace {

constexpr int kGameplayScene = 2;
constexpr int kSettle = 120;
constexpr int kFrames = 600;
constexpr double kFrame = 1.0 / 60.0;

void BM_GameplayFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    Registry registry;
    registerBuiltins(registry);
    game::registerAll(registry);
    DevLog log;
    MemoryPrefs prefs;
    prefs.setInt("FIRSTTIME", 0);  // the controls tutorial was seen before
    World world(WorldServices{registry, log, prefs, PATROL_SOURCE_DIR "/content"});
    game::GameManager::Instance().i_CurrentLevel = level;
    game::GameManager::Instance().bus_Number = 1;
    std::string why;
    if (!world.scenes().loadNow(kGameplayScene, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < kSettle; ++i) world.frame(kFrame);
    for (auto _ : state) world.frame(kFrame);
    state.counters["bodies"] = double(PhysicsInternal::of(world.physics()).bodyCount());
    state.counters["objects"] = double(world.objects().objectCount());
    // How many times faster than real time these frames ran.
    state.counters["realTime"] =
        benchmark::Counter(kFrame * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameplayFrame)->DenseRange(1, 8)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
