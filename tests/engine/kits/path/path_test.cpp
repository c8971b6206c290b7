// The waypoint path mover: constant speed in scaled time through its waypoints, facing its way, and
// standing still while paused, disabled, inactive or frozen by the time scale.
#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/kits/path/waypoint_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "test_world.h"

using namespace engine;

namespace {

struct Path : ::testing::Test {
    enginetest::TestWorld t;
    World* w = nullptr;
    GameObject car;
    WaypointMover* mover = nullptr;

    void SetUp() override {
        registerBuiltins(t.registry);
        w = &t.makeWorld();
        car = w->objects().createObject("car");
        mover = &w->objects().addComponent<WaypointMover>(car);
        mover->speed = 6;
        for (glm::vec3 p : {glm::vec3(0, 0, 3), glm::vec3(4, 0, 3)}) {
            GameObject point = w->objects().createObject("point");
            point.transform().setPosition(p);
            mover->waypoints.push_back(point);
        }
        w->objects().flushAwake();
    }
    void seconds(float s) {
        for (int n = static_cast<int>(s * 60 + 0.5f); n > 0; --n) w->frame();
    }
    glm::vec3 at() const { return car.transform().position(); }
};

TEST_F(Path, FollowsItsWaypointsAtItsSpeedFacingItsWay) {
    seconds(0.25f);
    EXPECT_NEAR(at().z, 1.5f, 1e-3f);
    EXPECT_NEAR(car.transform().eulerAngles().y, 0.f, 1e-2f);
    // Past the corner within one frame: the rest of the frame's distance goes on along the next leg.
    seconds(0.5f);
    EXPECT_NEAR(at().x, 1.5f, 1e-3f);
    EXPECT_NEAR(at().z, 3.f, 1e-3f);
    EXPECT_NEAR(car.transform().eulerAngles().y, 90.f, 1e-2f);
    EXPECT_EQ(mover->next(), 1);
    // It stops at the last waypoint.
    seconds(2);
    EXPECT_NEAR(at().x, 4.f, 1e-3f);
    EXPECT_EQ(mover->next(), 2);
}

TEST_F(Path, ALoopStartsAgainFromTheFirstWaypoint) {
    mover->loop = true;
    seconds(1.25f);  // 3 + 4 units to the last waypoint, then half a unit back towards the first
    EXPECT_EQ(mover->next(), 0);
    EXPECT_NEAR(at().x, 3.5f, 1e-3f);
    EXPECT_NEAR(at().z, 3.f, 1e-3f);
}

TEST_F(Path, StandsStillWhileHeld) {
    seconds(0.25f);
    const glm::vec3 held = at();
    struct Hold {
        const char* why;
        std::function<void(bool)> set;
    };
    const Hold holds[] = {
        {"paused", [&](bool on) { mover->paused = on; }},
        {"disabled", [&](bool on) { mover->enabled = !on; }},
        {"inactive", [&](bool on) { car.setActive(!on); }},
        {"time scale 0", [&](bool on) { w->clock().setTimeScale(on ? 0.f : 1.f); }},
    };
    for (const Hold& h : holds) {
        h.set(true);
        seconds(1);
        EXPECT_NEAR(glm::length(at() - held), 0.f, 1e-4f) << h.why;
        h.set(false);
    }
    // Released, it goes on towards the same waypoint.
    seconds(0.25f);
    EXPECT_NEAR(at().z, 3.f, 1e-3f);
}

TEST_F(Path, WaypointsOnOneSpotEndALoopedTickInsteadOfSpinning) {
    mover->loop = true;
    for (GameObject p : mover->waypoints) p.transform().setPosition(at());
    seconds(0.5f);
    EXPECT_NEAR(glm::length(at()), 0.f, 1e-4f);
}

TEST_F(Path, ABodyMovesInThePhysicsStepsWhateverTheFrameRate) {
    // Traffic the player can hit: a kinematic body moves with the fixed step (0.02 s), 12 cm a step.
    car.add<Rigidbody>().isKinematic = true;
    w->objects().flushAwake();
    w->frame(0.05);  // two steps, and 0.01 s left over
    EXPECT_NEAR(at().z, 0.24f, 1e-5f);
    for (int i = 0; i < 10; ++i) w->frame(0.001);  // 0.01 s more: the third step
    EXPECT_NEAR(at().z, 0.36f, 1e-5f);
    mover->paused = true;
    w->frame(0.5);
    EXPECT_NEAR(at().z, 0.36f, 1e-5f) << "paused, it stands still";
}

TEST_F(Path, OverTheGroundItKeepsItsHeightAboveIt) {
    // A car 1 m above flat ground, its path over a 2 m high block: it climbs onto the block and comes
    // down past it, 1 m above whatever lies under it, moving level between the waypoints.
    car.setLayer(1);
    car.transform().setPosition({0.f, 1.f, 0.f});
    GameObject ground = w->objects().createObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.transform().setLocalScale({100.f, 1.f, 100.f});
    ground.add<BoxCollider>();
    GameObject block = w->objects().createObject("Block");
    block.transform().setPosition({0.f, 0.5f, 6.f});
    block.add<BoxCollider>().size = {4.f, 1.f, 4.f};                // top at 1 m, from z = 4 to 8
    mover->waypoints[0].transform().setPosition({0.f, 5.f, 12.f});  // a waypoint's height does not matter
    mover->waypoints.resize(1);
    w->objects().flushAwake();
    w->frame();  // the physics has the colliders
    seconds(1);  // at z = 6, on the block
    EXPECT_NEAR(at().z, 6.f, 0.2f);
    EXPECT_NEAR(at().y, 2.f, 1e-4f);
    seconds(1);  // at z = 12, past it
    EXPECT_NEAR(at().z, 12.f, 1e-3f);
    EXPECT_NEAR(at().y, 1.f, 1e-4f);
    EXPECT_NEAR(car.transform().eulerAngles().x, 0.f, 1e-3f) << "level";
}

}  // namespace
