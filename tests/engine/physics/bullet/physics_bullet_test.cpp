// What the Bullet backend adds to the physics contract: contact response (bodies fall, rest, push and
// are pushed), sleeping bodies that wake, and steps that give bit-identical poses whatever the frame
// rate.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/kits/builtin.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/hash.h"
#include "test_world.h"

using namespace engine;

namespace {

// Counts the collision callbacks on its object. The speed is overwritten at each enter, so it
// belongs to one known hit only while enters is 1.
struct Hits : Behaviour {
    int enters = 0, exits = 0;
    float speed = 0.f;
    void onCollisionEnter(const Collision& c) override {
        ++enters;
        speed = glm::length(c.relativeVelocity);
    }
    void onCollisionExit(const Collision&) override { ++exits; }
};

class BulletPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        tw.registry.add<Hits>("Hits");
        makeWorld();
    }
    // Kept apart from SetUp so a test can start over in a fresh world; the registry, filled once,
    // serves each of them.
    void makeWorld() {
        tw.makeWorld();
        w().physics().useBackend(makePhysicsBackend("bullet"));
    }
    World& w() { return *tw.world; }

    // Centred at -0.5 and one unit high, so its top face lies at y = 0 and a unit crate rests with
    // its centre at 0.5.
    GameObject ground() {
        GameObject g = w().objects().createObject("Ground");
        g.transform().setPosition({0.f, -0.5f, 0.f});
        g.transform().setLocalScale({200.f, 1.f, 200.f});
        g.add<BoxCollider>();
        return g;
    }
    GameObject box(std::string name, glm::vec3 at, float mass = 1.f) {
        GameObject o = w().objects().createObject(std::move(name));
        o.transform().setPosition(at);
        o.add<BoxCollider>();
        auto& rb = o.add<Rigidbody>();
        rb.mass = mass;
        rb.useGravity = true;
        o.add<Hits>();
        return o;
    }
    void run(double seconds, double fps = 60.0) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one to truncation.
        for (int i = 0, n = int(seconds * fps + 0.5); i < n; ++i) w().frame(1.0 / fps);
    }
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(BulletPhysics, ABoxFallsAndRestsOnTheGroundAfterOneHit) {
    ground();
    GameObject crate = box("Crate", {0.f, 5.f, 0.f});
    run(3.0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(crate.get<Rigidbody>().velocity.y, 0.f, 0.01f);
    EXPECT_LT(angleBetween(crate.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)), 0.5f);
    EXPECT_EQ(crate.get<Hits>().enters, 1);
    EXPECT_EQ(crate.get<Hits>().exits, 0);
    // Falling from 5 to 0.5 is 4.5 m, and sqrt(2 * 9.81 * 4.5) is about 9.4 m/s.
    EXPECT_NEAR(crate.get<Hits>().speed, 9.4f, 0.3f) << "the speed it hit the ground with, from 4.5 m";
}

TEST_F(BulletPhysics, AKinematicBodyPushesADynamicOneAndIsNeverPushed) {
    GameObject pusher = w().objects().createObject("Pusher");
    pusher.add<BoxCollider>().size = {1.f, 2.f, 2.f};
    pusher.add<Rigidbody>().isKinematic = true;
    GameObject crate = box("Crate", {2.f, 0.f, 0.f});
    // There is no ground here, so with gravity the crate would drop out of the pusher's path.
    crate.get<Rigidbody>().useGravity = false;
    for (int i = 1; i <= 60; ++i) {
        pusher.transform().setPosition({i * 0.05f, 0.f, 0.f});  // 3 m/s along x
        w().frame();
    }
    EXPECT_NEAR(pusher.transform().position().x, 3.f, 1e-5f);
    // The face at 3.5 plus the crate's half width puts its centre near 4.0; the bound leaves 0.1
    // for overlap.
    EXPECT_GT(crate.transform().position().x, 3.9f) << "pushed ahead of the pusher's face at x = 3.5";
    EXPECT_GT(crate.get<Rigidbody>().velocity.x, 2.5f);
    EXPECT_EQ(crate.get<Hits>().enters, 1);
}

TEST_F(BulletPhysics, ASleepingBodyWakesWhenCodeMovesItOrGivesItAVelocity) {
    ground();
    GameObject crate = box("Crate", {0.f, 0.5f, 0.f});
    run(4.0);  // long enough to fall asleep
    crate.get<Rigidbody>().velocity = {0.f, 5.f, 0.f};
    run(0.2);
    // 5 m/s over 0.2 s climbs about 0.8 m, to roughly 1.3; a body left asleep would still be at
    // 0.5.
    EXPECT_GT(crate.transform().position().y, 1.f);
    // Time to land, about a second after the launch, and settle again before the next move.
    run(3.0);
    crate.transform().setPosition({10.f, 3.f, 0.f});
    run(1.5);
    EXPECT_NEAR(crate.transform().position().x, 10.f, 1e-3f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f) << "fell from where it was put";
}

// Hashes the final poses of a whole run, then compares runs in fresh worlds. At 60 frames a second
// 3,600 frames share the 3,000 steps, so some frames step nothing; at 50 each frame matches one
// step.
TEST_F(BulletPhysics, StepsGiveTheSamePosesWhateverTheFrameRate) {
    // A pile of crates on the ground and a body sliding into it, run for 3,000 fixed steps.
    auto hashOfRun = [&](double fps) {
        makeWorld();
        w().clock().setFixedDeltaTime(0.02f);
        ground();
        std::vector<GameObject> all;
        // Four by four crates a layer, the third layer half full. Crate 37 gets column 1, row 1,
        // layer 2: (1.1, 2.6, 1.1).
        for (int i = 0; i < 40; ++i)
            all.push_back(
                box("Crate", {float(i % 4) * 1.1f, 0.5f + float(i / 16) * 1.05f, float(i / 4 % 4) * 1.1f}));
        GameObject ram = box("Ram", {-20.f, 1.f, 1.5f}, 50.f);
        ram.get<Rigidbody>().velocity = {12.f, 0.f, 0.f};
        all.push_back(ram);
        run(60.0, fps);  // 3,000 steps of 0.02 s
        uint64_t h = engine::kFnvOffset;
        for (GameObject o : all) {
            const glm::vec3 p = o.transform().position();
            const glm::quat q = o.transform().rotation();
            const float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            // Each hash seeds the next, so the order of the bodies counts and one differing bit in
            // a pose shows.
            h = engine::fnv1a(v, sizeof v, h);
        }
        // Equal hashes would prove little if nothing had moved.
        EXPECT_GT(ram.transform().position().x, -5.f) << "the ram moved";
        return h;
    };
    const uint64_t at60 = hashOfRun(60.0);
    // Repeating the same rate first tells a run that is not repeatable from one that depends on
    // the frame rate.
    EXPECT_EQ(hashOfRun(60.0), at60);
    EXPECT_EQ(hashOfRun(50.0), at60);
}

TEST_F(BulletPhysics, TimeScaleZeroStepsNothing) {
    ground();
    GameObject crate = box("Crate", {0.f, 5.f, 0.f});
    // Half a second falls about 1.2 m, so the crate is still in mid-air when time stops.
    run(0.5);
    const glm::vec3 at = crate.transform().position();
    w().clock().setTimeScale(0.f);
    run(1.0);
    // Compared exactly, since even one step would shift a falling body.
    EXPECT_EQ(crate.transform().position(), at);
    w().clock().setTimeScale(1.f);
    run(0.1);
    EXPECT_LT(crate.transform().position().y, at.y);
}
