// Delayed calls by name: due order, ties, the next-frame rule, dropping with the behaviour, time scale 0.
#include "engine/time/scheduler.h"

#include <gtest/gtest.h>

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

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        tw.registry.add<Caller>("Caller");
        tw.registry.add<UpdateScheduler>("UpdateScheduler");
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
    w().frame(0.05);    // destroys take effect at the end of this frame, before the calls are due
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
