// Eases, and tweens of position, rotation and scale: spaces, timing, loops, the identical-request rule,
// completion callbacks.
#include "engine/time/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_world.h"

using namespace engine;

namespace {

// Each test builds objects in a fresh world, requests tweens on them, advances the world by frames
// of chosen length and then reads the transforms back. A request by itself changes nothing: values
// move only in the pass a frame makes, so every check of a new value follows a frame. Completions
// arrive as operations called by name on Listener, which writes them through this pointer into the
// log of the running test, where their order and number can be compared.
std::vector<std::string>* journal = nullptr;

struct Listener : Behaviour {
    std::string label = "l";
    void Done() { journal->push_back(label + ".Done"); }
    // A completion callback that asks for the next tween: it joins the next pass.
    void Next() {
        journal->push_back(label + ".Next");
        // The duration of 0 makes the wait visible: had the request joined the pass that ran this
        // callback, y would read 5 as soon as that frame ended.
        tween::moveLocalY(gameObject(), 5.f, 0.f);
    }
    // The strings given to onComplete are looked up among these names, so they must match exactly;
    // "Typo" is absent here, and the test that uses it expects a log line.
    static void describe(Describe<Listener>& d) { d.op("Done", &Listener::Done).op("Next", &Listener::Next); }
};

// Requests the same ping-pong every frame, as a guidance arrow does.
struct Bobber : Behaviour {
    float target = 10.f;
    // Each call equals the one before, so the running tween must keep its progress. If a repeat
    // restarted it, the second would begin anew every frame and the way back would never come.
    void update() override { tween::moveLocalZ(gameObject(), target, 1.f).loop(LoopType::PingPong); }
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        tw.registry.add<Listener>("Listener");
        tw.registry.add<Bobber>("Bobber");
        tw.makeWorld();
    }
    // The pointer is global and outlives the fixture, whose log is destroyed after this.
    // Listener's operations use it without a check, so none may run once it is null.
    void TearDown() override { journal = nullptr; }
    World& w() { return *tw.world; }
    GameObject object(glm::vec3 local = glm::vec3(0.f), GameObject parent = {}) {
        GameObject o = w().objects().createObject("Obj", parent);
        o.transform().setLocalPosition(local);
        return o;
    }
    // A test may add several listeners to one object; the label then tells their log lines apart.
    Listener& listener(GameObject o, std::string label = "l") {
        auto& l = o.add<Listener>();
        l.label = std::move(label);
        w().objects().flushAwake();
        return l;
    }
    // Frames of exactly `seconds` of real time each.
    void run(double seconds, int frames = 1) {
        // Lengths such as 0.25 and 0.125 are exact in binary, so four quarters add up to exactly
        // one second and a tween ends in the frame the test expects.
        for (int i = 0; i < frames; ++i) w().frame(seconds);
    }
    // Counts the tweens of the whole world, so a test with several objects must add up all of
    // them.
    size_t running() { return w().tweens().running(); }
    std::vector<std::string> log;
    enginetest::TestWorld tw;
};

void expectVec(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

}  // namespace

TEST(Ease, EndPointsAndShape) {
    const Ease all[] = {Ease::Linear,   Ease::InQuad,     Ease::OutQuad, Ease::InOutQuad,  Ease::InCubic,
                        Ease::OutCubic, Ease::InOutCubic, Ease::OutBack, Ease::OutElastic, Ease::OutBounce};
    for (Ease e : all) {
        SCOPED_TRACE(std::string(easeName(e)));
        EXPECT_FLOAT_EQ(ease(e, 0.f), 0.f);
        EXPECT_NEAR(ease(e, 1.f), 1.f, 1e-6f);
        EXPECT_NEAR(ease(e, 0.999f), 1.f, 0.02f) << "no jump at the end";
        EXPECT_EQ(easeFromName(easeName(e)), e);
    }
    struct Point {
        Ease e;
        float t, want;
    };
    // The expected values follow by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at
    // 0.75 its mirror 1 - 0.125. OutBounce first touches the target at 1 / 2.75, about 0.364, long
    // before its end.
    for (Point p : {Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InQuad, 0.5f, 0.25f},
                    Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
                    Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
                    Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.5f, 0.5f},
                    Point{Ease::OutBounce, 1.f / 2.75f, 1.f}})
        EXPECT_NEAR(ease(p.e, p.t), p.want, 1e-5f) << easeName(p.e) << " at " << p.t;
    // The overshooting curves go past the target and settle back.
    float elastic = 0, back = 0;
    for (int i = 0; i <= 100; ++i) {
        elastic = std::max(elastic, ease(Ease::OutElastic, i / 100.f));
        back = std::max(back, ease(Ease::OutBack, i / 100.f));
    }
    EXPECT_GT(elastic, 1.05f);
    EXPECT_GT(back, 1.05f);
    // Time outside 0 to 1 is clamped. Unclamped, 1 - (1 - t)^2 would give -3 at t = -1 and 0 at t
    // = 2.
    EXPECT_FLOAT_EQ(ease(Ease::OutQuad, -1.f), 0.f);
    EXPECT_FLOAT_EQ(ease(Ease::OutQuad, 2.f), 1.f);
}

TEST_F(TweenTest, OneAxisMoveKeepsTheOtherAxesAndEndsOnTarget) {
    GameObject o = object({5, 2, 3});
    tween::moveLocalX(o, 0.f, 0.5f).ease(Ease::OutQuad);
    EXPECT_EQ(running(), 1u);
    run(0.25);
    expectVec(o.transform().localPosition(), {1.25f, 2, 3});  // 5 - 5 * OutQuad(0.5)
    o.transform().setLocalPosition({1.25f, 7, 3});            // other code moves y meanwhile
    // The remaining 0.25 s in two frames. A tween that wrote back the whole vector it started from
    // would return y to 2 here.
    run(0.125, 2);
    expectVec(o.transform().localPosition(), {0, 7, 3});
    EXPECT_EQ(running(), 0u);
}

TEST_F(TweenTest, LocalAndWorldSpace) {
    GameObject parent = object({10, 0, 0});
    GameObject world = object({1, 0, 0}, parent);
    GameObject local = object({1, 0, 0}, parent);
    tween::moveX(world, 0.f, 1.f);
    tween::moveLocalX(local, 0.f, 1.f);
    run(0.5);
    EXPECT_NEAR(world.transform().position().x, 5.5f, 1e-4f);  // from world x 11 to 0
    EXPECT_NEAR(local.transform().localPosition().x, 0.5f, 1e-4f);
    run(0.5);
    EXPECT_NEAR(world.transform().position().x, 0.f, 1e-4f);
    EXPECT_NEAR(world.transform().localPosition().x, -10.f, 1e-4f);
    EXPECT_NEAR(local.transform().position().x, 10.f, 1e-4f);

    // World rotation under a turned parent, local scale on two axes.
    parent.transform().setLocalEulerAngles({0, 90, 0});
    // With the parent turned by 90, a world yaw of 180 leaves a local yaw of 90; a tween that
    // mixed up the spaces would end at world yaw 270.
    tween::rotateY(world, 180.f, 0.f);
    // The axes mask leaves z out, so the 9 is ignored and z keeps its scale of 1.
    tween::scaleLocal(local, {2, 3, 9}, 0.f, Axes::XY);
    run(0.01);
    EXPECT_LT(angleBetween(world.transform().rotation(), quatFromEuler({0, 180, 0})), 0.01f);
    EXPECT_LT(angleBetween(world.transform().localRotation(), quatFromEuler({0, 90, 0})), 0.01f);
    expectVec(local.transform().localScale(), {2, 3, 1});
}

TEST_F(TweenTest, DelayThenStartFromTheValuesOfThatMoment) {
    GameObject o = object();
    tween::moveLocalX(o, 10.f, 1.f).delay(0.5f);
    run(0.25);
    o.transform().setLocalPosition({2, 0, 0});  // moved during the delay
    run(0.25);
    EXPECT_NEAR(o.transform().localPosition().x, 2.f, 1e-4f);
    // Halfway from 2 to 10 is 6. A start value taken at the request, when x was 0, would give 5.
    run(0.5);
    EXPECT_NEAR(o.transform().localPosition().x, 6.f, 1e-4f);
    run(0.5);
    EXPECT_NEAR(o.transform().localPosition().x, 10.f, 1e-4f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(TweenTest, LoopAndPingPongPositionsAndCallbacks) {
    struct Case {
        LoopType loop;
        double at;
        float x;
        // One call for each finished leg, and the way back of a ping-pong is a leg of its own: at
        // 3.5 s three legs are done and the fourth is halfway back, at x 5.
        int callbacks;
    };
    // Linear 0 -> 10 over 1 s per leg, sampled by frames of 0.25 s.
    for (Case c : {Case{LoopType::Loop, 0.25, 2.5f, 0}, Case{LoopType::Loop, 1.25, 2.5f, 1},
                   Case{LoopType::Loop, 2.75, 7.5f, 2}, Case{LoopType::PingPong, 0.75, 7.5f, 0},
                   Case{LoopType::PingPong, 1.25, 7.5f, 1}, Case{LoopType::PingPong, 1.75, 2.5f, 1},
                   Case{LoopType::PingPong, 2.25, 2.5f, 2}, Case{LoopType::PingPong, 3.5, 5.f, 3},
                   Case{LoopType::None, 3.0, 10.f, 1}}) {
        SCOPED_TRACE(std::string(EnumNames<LoopType>::names[int(c.loop)]) + " at " + std::to_string(c.at));
        log.clear();
        GameObject o = object();
        listener(o);
        tween::moveLocalX(o, 10.f, 1.f).loop(c.loop).onComplete(o, "Done");
        // The times are multiples of 0.25, so the division gives a whole number of frames: 2.75
        // makes 11.
        run(0.25, int(c.at / 0.25));
        EXPECT_NEAR(o.transform().localPosition().x, c.x, 1e-4f);
        EXPECT_EQ(int(log.size()), c.callbacks);
        EXPECT_EQ(running(), c.loop == LoopType::None ? 0u : 1u);
        // A looping tween does not end by itself; destroying its object brings the count back to 0
        // for the next case.
        w().objects().destroy(o);
        run(0.01, 2);  // destroyed at the end of the first frame, dropped by the next pass
        EXPECT_EQ(running(), 0u) << "dropped with its object";
    }
}

TEST_F(TweenTest, IdenticalRequestKeepsTheRunningTweenOtherRequestsReplaceIt) {
    // The same ping-pong requested every frame moves exactly like one request.
    GameObject bobbed = object();
    bobbed.add<Bobber>();
    GameObject once = object();
    tween::moveLocalZ(once, 10.f, 1.f).loop(LoopType::PingPong);
    w().frame();  // Bobber starts; its first request joins this frame's pass, as `once` does
    tween::moveLocalZ(once, 10.f, 1.f).loop(LoopType::PingPong);  // identical again: no restart
    for (int i = 0; i < 100; ++i) w().frame();
    float step = 10.f / 60.f;
    EXPECT_NEAR(bobbed.transform().localPosition().z, once.transform().localPosition().z, 1e-4f);
    // 60 frames reach 10 and the other 41 come back by a sixth of a unit each, to about 3.17.
    EXPECT_NEAR(once.transform().localPosition().z, 10.f - 41 * step, 1e-3f);  // 101 frames: on the way back
    EXPECT_EQ(running(), 2u);

    // Two identical requests in one frame make one tween; a different one of the same kind replaces it,
    // starting from where the object is; another kind runs alongside.
    GameObject o = object();
    listener(o);
    tween::moveLocalX(o, 10.f, 1.f).onComplete(o, "Done");
    tween::moveLocalX(o, 10.f, 1.f).onComplete(o, "Done");
    run(0.5);
    // One each for bobbed and once, and a single one for the two requests on o.
    EXPECT_EQ(running(), 3u);
    EXPECT_NEAR(o.transform().localPosition().x, 5.f, 1e-4f);
    // The replacement starts at x 5 with a full second of its own, so its Done comes 1 s from here
    // and the first tween's never does.
    tween::moveLocalX(o, 10.f, 1.f).onComplete(o, "Done").ease(Ease::InQuad);  // differs in the ease
    tween::scaleLocalX(o, 3.f, 1.f);
    run(0.5);
    EXPECT_NEAR(o.transform().localPosition().x, 5.f + 5.f * 0.25f, 1e-4f) << "restarted from x 5";
    EXPECT_NEAR(o.transform().localScale().x, 2.f, 1e-4f);
    EXPECT_TRUE(log.empty()) << "the replaced tween would have completed by now";
    run(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"l.Done"}));
    EXPECT_NEAR(o.transform().localPosition().x, 10.f, 1e-4f);
}

TEST_F(TweenTest, DurationZeroAppliesAtTheNextPassEvenAtTimeScaleZero) {
    GameObject bar = object();
    listener(bar);
    w().clock().setTimeScale(0.f);
    tween::scaleLocalX(bar, 0.25f, 0.f).ease(Ease::OutQuad).onComplete(bar, "Done");
    tween::moveLocalX(bar, 4.f, 1.f);  // a scaled tween with a duration stands still
    EXPECT_FLOAT_EQ(bar.transform().localScale().x, 1.f) << "nothing happens before the pass";
    w().frame();
    EXPECT_FLOAT_EQ(bar.transform().localScale().x, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"l.Done"}));
    for (int i = 0; i < 60; ++i) w().frame();
    EXPECT_FLOAT_EQ(bar.transform().localPosition().x, 0.f);
    tween::moveLocalY(bar, 4.f, 1.f).ignoreTimeScale();
    for (int i = 0; i < 30; ++i) w().frame();
    // 30 frames of 1/60 s are half of the 1 s duration, so y is halfway to 4.
    EXPECT_NEAR(bar.transform().localPosition().y, 2.f, 1e-3f) << "unscaled tweens run at time scale 0";
}

TEST_F(TweenTest, RotateBySpeedTurnsTheLongWayAndLoops) {
    GameObject wheel = object();
    listener(wheel);
    tween::rotateLocalY(wheel, 1080.f).speed(500.f).loop(LoopType::Loop).onComplete(wheel, "Done");
    auto yawIs = [&](float degrees) {
        // Compares orientations, so whole turns do not show: 500 degrees looks like 140. The
        // shortest way to 1080, three whole turns, would be no movement at all, which the samples
        // at 250 and 500 rule out.
        return angleBetween(wheel.transform().localRotation(), quatFromEuler({0, degrees, 0})) < 0.01f;
    };
    run(0.5);
    EXPECT_TRUE(yawIs(250.f));
    run(0.5);
    EXPECT_TRUE(yawIs(500.f)) << "past a whole turn: not the shortest way";
    run(1.16);  // 2.16 s: one loop of 1080 / 500
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(yawIs(0.f));
    run(0.5);
    EXPECT_TRUE(yawIs(250.f));

    // Negative targets turn backwards; a move may be given a speed too.
    GameObject icon = object();
    tween::rotateLocalZ(icon, -1080.f).speed(100.f);
    run(0.9);
    EXPECT_LT(angleBetween(icon.transform().localRotation(), quatFromEuler({0, 0, -90})), 0.01f);
    GameObject cart = object({2, 0, 0});
    // The speed sets the duration from the distance to cover: 10 units at 4 per second.
    tween::moveLocalX(cart, 12.f).speed(4.f);  // 2.5 s
    run(1.25);
    EXPECT_NEAR(cart.transform().localPosition().x, 7.f, 1e-4f);
    run(1.25);
    EXPECT_FALSE(w().tweens().isTweening(cart, TweenKind::Move));
}

TEST_F(TweenTest, CompletionReachesTheNamedOperationAndCanChainTweens) {
    GameObject dialog = object({20, 0, 0});
    GameObject target = object();
    listener(target, "a");
    listener(target, "b");
    Listener& self = listener(dialog, "self");
    // Given an object, the completion calls the operation on both of its listeners, in the order
    // they were added; given a behaviour, as in the next request, it calls that one.
    tween::moveLocalX(dialog, 0.f, 0.5f).ease(Ease::OutQuad).onComplete(target, "Done");
    tween::scaleLocalX(dialog, 2.f, 0.5f).onComplete(self, "Next");
    run(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Done", "b.Done", "self.Next"}));
    EXPECT_FLOAT_EQ(dialog.transform().localPosition().y, 0.f) << "a tween requested by a callback waits";
    run(0.01);
    EXPECT_FLOAT_EQ(dialog.transform().localPosition().y, 5.f);
    EXPECT_FLOAT_EQ(dialog.transform().localPosition().x, 0.f);

    tween::moveLocalX(dialog, 1.f, 0.f).onComplete(target, "Typo");
    run(0.01);
    EXPECT_TRUE(tw.logged("Obj: tween completion: no behaviour has operation Typo"));
}

TEST_F(TweenTest, PausedWhileInactiveDroppedWhenDestroyed) {
    GameObject parent = object();
    GameObject o = object({}, parent);
    listener(o);
    tween::moveLocalX(o, 10.f, 1.f).onComplete(o, "Done");
    run(0.25);
    parent.setActive(false);
    // Two seconds, twice the duration: had the time counted, x would be 10 and Done logged.
    run(0.25, 8);
    EXPECT_NEAR(o.transform().localPosition().x, 2.5f, 1e-4f);
    parent.setActive(true);
    run(0.25);
    EXPECT_NEAR(o.transform().localPosition().x, 5.f, 1e-4f);
    w().objects().destroy(o);
    // The object goes only at the end of the first of these frames. By then the tween has had 0.75
    // s of its 1 s, so it cannot complete before it is dropped.
    run(0.25, 4);
    EXPECT_EQ(running(), 0u);
    EXPECT_TRUE(log.empty());

    // Asking to tween a destroyed object is a fault the callback boundary reports.
    EXPECT_THROW(tween::moveLocalX(o, 1.f, 1.f), MissingObject);
}
