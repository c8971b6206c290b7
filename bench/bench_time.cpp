// Scheduled work and tweens at the sizes a busy level reaches: 10,000 pending delayed calls and 1,000
// running tweens.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"

using namespace engine;

namespace {

// A cheap, repeatable spread of delays in [0, 10) seconds.
struct Spread {
    uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * 10.f;
    }
};

struct Target final : Behaviour {
    int64_t calls = 0;
    Spread* spread = nullptr;
    void Tick() { ++calls; }
    // Schedules itself again, so that the number of pending calls stays the same.
    void Again() {
        ++calls;
        invoke("Again", spread->next());
    }
    static void describe(Describe<Target>& d) { d.op("Tick", &Target::Tick).op("Again", &Target::Again); }
};

struct Fixture {
    Registry registry;
    DevLog log;
    MemoryPrefs prefs;
    std::unique_ptr<World> world;
    std::vector<Target*> targets;
    Spread spread;

    explicit Fixture(int behaviours) {
        registry.add<Target>("Target");
        world = std::make_unique<World>(WorldServices{registry, log, prefs, "."});
        for (int i = 0; i < behaviours; ++i) {
            auto& t = world->objects().createObject("T" + std::to_string(i)).add<Target>();
            t.spread = &spread;
            targets.push_back(&t);
        }
        world->objects().flushAwake();
    }
    // One frame's clock step and the scheduler's pass, without the rest of the frame.
    void schedulerFrame() {
        world->clock().beginFrame(1.0 / 60);
        world->scheduler().runDue();
    }
    void tweenFrame() {
        world->clock().beginFrame(1.0 / 60);
        world->tweens().update();
    }
};

// Schedules 10,000 calls (delays spread over 10 s) and runs one frame's pass, in which about 1 in 600
// of them is due. The rest are drained outside the timing.
void BM_Schedule10kCallsAndRunAFrame(benchmark::State& state) {
    Fixture f(100);
    Scheduler& s = f.world->scheduler();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) s.invoke(f.targets[size_t(i) % 100]->id(), "Tick", f.spread.next());
        f.schedulerFrame();
        state.PauseTiming();
        f.world->clock().beginFrame(20.0);
        s.runDue();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Schedule10kCallsAndRunAFrame)->Unit(benchmark::kMicrosecond);

// A frame's pass with 10,000 calls pending; each call that runs schedules itself again.
void BM_FrameWith10kPendingCalls(benchmark::State& state) {
    Fixture f(100);
    Scheduler& s = f.world->scheduler();
    for (int i = 0; i < 10000; ++i) s.invoke(f.targets[size_t(i) % 100]->id(), "Again", f.spread.next());
    for (auto _ : state) f.schedulerFrame();
    state.counters["pending"] = double(s.pendingCalls());
}
BENCHMARK(BM_FrameWith10kPendingCalls)->Unit(benchmark::kMicrosecond);

// 1,000 endless tweens (moves, rotations and scales, a third each, on objects with parents).
struct TweenFixture : Fixture {
    std::vector<GameObject> objects;
    TweenFixture() : Fixture(0) {
        for (int i = 0; i < 1000; ++i) {
            GameObject parent = world->objects().createObject("P" + std::to_string(i));
            parent.transform().setLocalPosition({float(i), 0, 0});
            objects.push_back(world->objects().createObject("O" + std::to_string(i), parent));
        }
    }
    void requestAll() {
        for (size_t i = 0; i < objects.size(); ++i) {
            GameObject o = objects[i];
            switch (i % 3) {
                case 0:
                    tween::moveLocalZ(o, 10.f, 1.f).loop(LoopType::PingPong);
                    break;
                case 1:
                    tween::rotateLocalY(o, 1080.f).speed(500.f).loop(LoopType::Loop);
                    break;
                case 2:
                    tween::scaleLocal(o, glm::vec3(2.f), 0.5f)
                        .ease(Ease::OutElastic)
                        .loop(LoopType::PingPong);
                    break;
            }
        }
    }
};

void BM_FrameWith1000Tweens(benchmark::State& state) {
    TweenFixture f;
    f.requestAll();
    f.tweenFrame();
    for (auto _ : state) f.tweenFrame();
    state.counters["running"] = double(f.world->tweens().running());
}
BENCHMARK(BM_FrameWith1000Tweens)->Unit(benchmark::kMicrosecond);

// The same, with every tween requested again (identically) each frame, as a ping-pong arrow does.
void BM_FrameWith1000TweensRequestedEveryFrame(benchmark::State& state) {
    TweenFixture f;
    f.requestAll();
    f.tweenFrame();
    for (auto _ : state) {
        f.requestAll();
        f.tweenFrame();
    }
    state.counters["running"] = double(f.world->tweens().running());
}
BENCHMARK(BM_FrameWith1000TweensRequestedEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
