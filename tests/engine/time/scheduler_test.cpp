// Delayed calls by name: due order, ties, the next-frame rule, dropping with the behaviour, time scale 0.
#include "engine/time/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "test_world.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

struct Caller : Behaviour {
    std::string label = "c";
    int chained = 0;
    void A() { journal->push_back(label + ".A"); }
    void B() { journal->push_back(label + ".B"); }
    void C() { journal->push_back(label + ".C"); }
    void D() { journal->push_back(label + ".D"); }
    // Schedules itself again with no delay: must not spin inside one pass.
    void Chain() {
        ++chained;
        invoke("Chain", 0.f);
    }
    void Fault() { throw MissingObject("object \"Gone\" was destroyed"); }
    void later(std::string op, float s) { invoke(op, s); }
    static void describe(Describe<Caller>& d) {
        d.op("A", &Caller::A).op("B", &Caller::B).op("C", &Caller::C).op("D", &Caller::D);
        d.op("Chain", &Caller::Chain).op("Fault", &Caller::Fault);
    }
};

// Schedules from its every-frame callback once, so that the call is made before the frame's pass.
struct UpdateScheduler : Behaviour {
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        gameObject().get<Caller>().later("A", 0.f);
    }
};

// One pending call at a time, rescheduled from inside the pass with a delay of a whole number of 256ths
// of a second, so that every due time and every frame time is exact and equal due times really tie.
// Most delays are under a second; one in eight is 0, one in eight under a 64th, one in eight 16 to 40 s.
struct Busy : Behaviour {
    struct Run {
        double due;
        uint64_t seq;
        uint64_t scheduledIn, ranIn;  // frames
    };
    static inline std::vector<Run>* runs = nullptr;
    static inline uint64_t scheduled = 0;
    static inline uint32_t spread = 1;
    double due = 0;
    uint64_t seq = 0, scheduledIn = 0;
    void scheduleNext() {
        spread = spread * 1664525u + 1013904223u;
        const uint32_t kind = spread >> 29, r = (spread >> 8) & 0xfffff;
        const int steps = kind == 0   ? 0
                          : kind == 1 ? 4096 + int(r % 6145)
                          : kind == 2 ? 1 + int(r % 3)
                                      : 4 + int(r % 253);
        due = world().clock().time() + steps / 256.0;
        seq = scheduled++;
        scheduledIn = world().clock().frameCount();
        invoke("Fire", float(steps / 256.0));
    }
    void Fire() {
        runs->push_back(Run{due, seq, scheduledIn, world().clock().frameCount()});
        scheduleNext();
    }
    static void describe(Describe<Busy>& d) { d.op("Fire", &Busy::Fire); }
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        tw.registry.add<Caller>("Caller");
        tw.registry.add<UpdateScheduler>("UpdateScheduler");
        tw.registry.add<Busy>("Busy");
        tw.makeWorld();
    }
    void TearDown() override { journal = nullptr; }
    Caller& caller(std::string name = "Obj") {
        auto& c = w().objects().createObject(std::move(name)).add<Caller>();
        w().objects().flushAwake();
        return c;
    }
    World& w() { return *tw.world; }
    std::vector<std::string> log;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(SchedulerTest, RunsInDueOrderWithTiesInSchedulingOrder) {
    Caller& a = caller("One");
    Caller& b = caller("Two");
    a.label = "1";
    b.label = "2";
    a.later("C", 0.5f);
    b.later("A", 0.2f);
    a.later("B", 0.2f);  // same due time as 2.A, scheduled after it
    b.later("D", 0.5f);
    a.later("A", 0.1f);
    w().frame(0.05);
    EXPECT_TRUE(log.empty()) << "nothing is due after 0.05 s";
    // One long frame makes everything due in the same pass: the pass still keeps the due order.
    w().frame(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"1.A", "2.A", "1.B", "1.C", "2.D"}));
    EXPECT_EQ(w().scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, DueExactlyOnAFrameBoundaryRunsInThatFrame) {
    Caller& c = caller();
    c.later("A", 0.1f);  // six frames of 1/60 s; the float delay is a hair above 0.1
    for (int i = 0; i < 5; ++i) w().frame();
    EXPECT_TRUE(log.empty());
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"c.A"}));
}

TEST_F(SchedulerTest, WorkScheduledDuringThePassWaitsForTheNextFrame) {
    Caller& c = caller();
    c.later("Chain", 0.f);
    w().frame();
    EXPECT_EQ(c.chained, 1);
    w().frame();
    w().frame();
    EXPECT_EQ(c.chained, 3) << "a 0-second call made by a delayed call runs once per frame";

    // A 0-second call made before the pass (from update) runs in that same frame's pass.
    c.gameObject().add<UpdateScheduler>();
    w().frame();  // awake and start
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.A"), 1);
}

TEST_F(SchedulerTest, DroppedWhenTheBehaviourIsGone) {
    Caller& whole = caller("Whole");
    Caller& part = caller("Part");
    GameObject partObj = part.gameObject();
    whole.later("A", 0.1f);
    part.later("B", 0.1f);
    w().objects().destroy(whole.gameObject());
    w().objects().destroy(part);  // only the component; its object stays
    w().frame(0.05);              // destroys take effect at the end of this frame, before the calls are due
    w().frame(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tw.lines.lines().empty()) << "a dropped call is silent";
    EXPECT_TRUE(partObj.alive());
    EXPECT_EQ(w().scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, FrozenAtTimeScaleZeroAndRunsForDisabledOrInactiveBehaviours) {
    Caller& c = caller();
    c.enabled = false;
    c.gameObject().setActive(false);
    w().clock().setTimeScale(0.f);
    c.later("A", 0.1f);
    for (int i = 0; i < 120; ++i) w().frame();
    EXPECT_TRUE(log.empty()) << "scaled time stands still";
    w().clock().setTimeScale(1.f);
    for (int i = 0; i < 6; ++i) w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"c.A"}))
        << "a delayed call ignores the enabled and active flags";
}

TEST_F(SchedulerTest, FaultsAndUnknownNamesWriteOneLineEach) {
    Caller& c = caller("Boss");
    c.later("Fault", 0.f);
    c.later("Nope", 0.f);
    c.later("A", 0.f);
    w().frame();
    ASSERT_EQ(tw.lines.lines().size(), 2u);
    EXPECT_TRUE(tw.logged("Boss: Caller.Fault: object \"Gone\" was destroyed"));
    EXPECT_TRUE(tw.logged("Boss: Caller.invoke: no operation Nope"));
    EXPECT_EQ(log, (std::vector<std::string>{"c.A"})) << "the next call still runs";
}

TEST_F(SchedulerTest, AThousandPendingCallsNearAndFarRunInTheirFrameInDueOrderWithTiesInSchedulingOrder) {
    std::vector<Busy::Run> runs;
    Busy::runs = &runs;
    std::vector<Busy*> busy;
    for (int i = 0; i < 1000; ++i)
        busy.push_back(&w().objects().createObject("B" + std::to_string(i)).add<Busy>());
    w().objects().flushAwake();
    for (Busy* b : busy) b->scheduleNext();

    // Frames of 1/64 s; a stretch at half speed, one with time standing still, and one frame of 20 s.
    constexpr int frames = 1600;
    std::vector<double> passes = {0.0};  // scaled time of each frame's pass, by frame number
    for (int f = 1; f <= frames; ++f) {
        w().clock().setTimeScale(f >= 100 && f < 140 ? 0.5f : f >= 180 && f < 200 ? 0.f : 1.f);
        w().frame(f == 1300 ? 20.0 : 1.0 / 64);
        ASSERT_EQ(w().clock().frameCount(), uint64_t(f));
        passes.push_back(w().clock().time());
    }
    Busy::runs = nullptr;
    ASSERT_GT(runs.size(), 5000u);
    EXPECT_EQ(w().scheduler().pendingCalls(), 1000u);

    size_t ties = 0, late = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        const Busy::Run& r = runs[k];
        // Run in the first pass after the one that scheduled it whose time has reached the due time.
        auto first = std::lower_bound(passes.begin() + long(r.scheduledIn) + 1, passes.end(), r.due);
        ASSERT_NE(first, passes.end());
        ASSERT_EQ(r.ranIn, uint64_t(first - passes.begin())) << "call " << r.seq << " due at " << r.due;
        late += r.due - passes[r.scheduledIn] >= 16;
        if (k == 0) continue;
        const Busy::Run& before = runs[k - 1];
        ASSERT_LT(std::tie(before.due, before.seq), std::tie(r.due, r.seq))
            << "call " << r.seq << " ran after call " << before.seq;
        ties += before.due == r.due;
    }
    EXPECT_GT(ties, 1000u) << "the spread makes many calls share a due time";
    EXPECT_GT(late, 200u) << "calls due 16 seconds or more ahead";
    for (Busy* b : busy)
        EXPECT_TRUE(b->due > passes.back() || b->scheduledIn == frames) << "call " << b->seq << " never ran";
}
