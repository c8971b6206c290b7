// Routines: the first step at start, scaled and real waits, stopping with the owner, faults, no leaks.
#include <gtest/gtest.h>

#include "engine/time/scheduler.h"
#include "test_world.h"

using namespace engine;

namespace {

// Runs coroutines on a Runner, steps the world by frames of chosen length and checks a shared
// journal and a count of live coroutine frames. go() hands a routine to the scheduler, which runs
// it up to its first wait at once and later resumes it in a frame's pass, in one due order with
// the calls made by later(). A routine's end, a fault, the loss of its owner or the end of the
// world must each bring the count back to zero. Both globals are set again in SetUp.
std::vector<std::string>* journal = nullptr;
int framesAlive = 0;  // coroutine frames whose locals have not been destroyed yet

// A local of a routine: shows when its coroutine frame is destroyed.
struct FrameProbe {
    FrameProbe() { ++framesAlive; }
    ~FrameProbe() { --framesAlive; }
    // A copy would run the destructor without having counted itself, and the total would drop
    // below the real one.
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
};

struct Runner : Behaviour {
    // label is taken by value because the coroutine frame outlives the call; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine Waits(RoutineAwaiter wait, std::string label) {
        FrameProbe probe;
        journal->push_back(label + ".first");
        co_await wait;
        journal->push_back(label + ".second");
    }
    Routine Forever() {
        FrameProbe probe;
        for (;;) {
            journal->push_back("tick");
            co_await seconds(1.f);
        }
    }
    Routine FaultsLater() {
        FrameProbe probe;
        journal->push_back("before");
        co_await nextFrame();
        gameObject().child("Missing").setActive(true);  // an empty handle: throws
        journal->push_back("not reached");
    }
    Routine FaultsAtOnce() {
        throw MissingObject("no such thing");
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the plain call before go() had a routine to report on.
        co_return;
    }
    void Mark() { journal->push_back("call"); }
    void go(Routine r, std::string_view name = "routine") { startRoutine(std::move(r), name); }
    void later(std::string op, float s) { invoke(op, s); }
    static void describe(Describe<Runner>& d) { d.op("Mark", &Runner::Mark); }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        framesAlive = 0;
        tw.registry.add<Runner>("Runner");
        tw.makeWorld();
    }
    void TearDown() override { journal = nullptr; }
    Runner& runner(std::string name = "Obj") {
        auto& r = w().objects().createObject(std::move(name)).add<Runner>();
        w().objects().flushAwake();
        return r;
    }
    World& w() { return *tw.world; }
    size_t routines() { return w().scheduler().runningRoutines(); }
    std::vector<std::string> log;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsAtStartThenResumesInDueOrderWithCalls) {
    Runner& r = runner();
    r.later("Mark", 0.1f);
    r.go(r.Waits(seconds(0.2f), "r"));
    EXPECT_EQ(log, (std::vector<std::string>{"r.first"})) << "the first step runs inside startRoutine";
    // Due times of 0.1, 0.2 and 0.3 s put the routine between the two calls, so running routines
    // and calls as separate groups would fail here.
    r.later("Mark", 0.3f);
    w().frame(1.0);  // all three due in one pass
    EXPECT_EQ(log, (std::vector<std::string>{"r.first", "call", "r.second", "call"}));
    EXPECT_EQ(routines(), 0u);
    EXPECT_EQ(framesAlive, 0) << "an ended routine's frame is destroyed";
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealAndFrameWaitsDoNot) {
    Runner& r = runner();
    w().clock().setTimeScale(0.f);
    r.go(r.Waits(seconds(0.5f), "scaled"));
    r.go(r.Waits(realSeconds(0.5f), "real"));
    r.go(r.Waits(nextFrame(), "frame"));
    // Due at the current scaled time already, so it resumes even while that time stands still.
    r.go(r.Waits(seconds(0.f), "zero"));
    log.clear();
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"frame.second", "zero.second"}));
    // With the frame above this makes 30 frames of 1/60 s, the 0.5 s the real wait needs.
    for (int i = 0; i < 29; ++i) w().frame();
    EXPECT_EQ(log.back(), "real.second") << "real time goes on at time scale 0";
    for (int i = 0; i < 300; ++i) w().frame();
    EXPECT_EQ(log.size(), 3u);
    w().clock().setTimeScale(1.f);
    for (int i = 0; i < 30; ++i) w().frame();
    EXPECT_EQ(log.back(), "scaled.second");
    EXPECT_EQ(routines(), 0u);
}

TEST_F(RoutineTest, StopsWithItsOwner) {
    enum class Gone { Object, Component, SceneUnload };
    for (Gone how : {Gone::Object, Gone::Component, Gone::SceneUnload}) {
        SCOPED_TRACE(static_cast<int>(how));
        log.clear();
        Runner& r = runner();
        GameObject obj = r.gameObject();
        r.go(r.Forever());
        ASSERT_EQ(framesAlive, 1);
        w().frame(1.0);
        EXPECT_EQ(log.size(), 2u);
        if (how == Gone::Object) w().objects().destroy(obj);
        if (how == Gone::Component) w().objects().destroy(r);
        // Only 0.1 s of the next 1 s wait passes here, so no third tick can slip in before the
        // owner is gone.
        if (how != Gone::SceneUnload) w().frame(0.1);  // the destroy takes effect at the end of the frame
        if (how == Gone::SceneUnload) w().objects().destroySceneObjects();
        w().frame(1.0);
        EXPECT_EQ(framesAlive, 0) << "the frame is destroyed at the next pass";
        EXPECT_EQ(routines(), 0u);
        for (int i = 0; i < 5; ++i) w().frame(1.0);
        EXPECT_EQ(log.size(), 2u) << "never resumed";
        // The rounds share one world, and after Gone::Component the bare object is still there.
        w().objects().destroySceneObjects();
    }
}

TEST_F(RoutineTest, AThrowingStepIsReportedOnceAndEndsTheRoutine) {
    Runner& r = runner("Truck");
    r.go(r.FaultsLater(), "DialogTimer");
    r.go(r.FaultsAtOnce(), "AdsDelay");
    EXPECT_TRUE(tw.logged("Truck: Runner.AdsDelay: no such thing"))
        << "a fault in the first step is reported at once";
    for (int i = 0; i < 10; ++i) w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    ASSERT_EQ(tw.lines.lines().size(), 2u);
    EXPECT_TRUE(tw.logged("Truck: Runner.DialogTimer: empty object handle")) << tw.lines.lines().back().text;
    EXPECT_EQ(routines(), 0u);
    EXPECT_EQ(framesAlive, 0);
}

TEST_F(RoutineTest, FramesStillWaitingAreDestroyedWithTheWorld) {
    Runner& r = runner();
    r.go(r.Forever());
    r.go(r.Waits(realSeconds(100.f), "long"));
    w().frame();
    ASSERT_EQ(framesAlive, 2);
    // Reset by hand so that the count can be checked while the test still runs.
    tw.world.reset();
    EXPECT_EQ(framesAlive, 0);  // and ASan reports any frame that leaked
}
