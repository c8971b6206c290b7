// The waypoint path mover kit: its object follows the path at its speed in scaled time, around again when
// it loops, and stands still while paused, with or without a time limit.
#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/kits/path/waypoint_mover.h"
#include "test_world.h"

using namespace engine;

namespace {

struct Path : ::testing::Test {
    enginetest::TestWorld tw;
    World* w = nullptr;
    GameObject car;
    WaypointMover* mover = nullptr;

    void SetUp() override {
        registerBuiltins(tw.registry);
        w = &tw.makeWorld();
        car = w->objects().createObject("Car");
        mover = &car.add<WaypointMover>();
        // A square of side 10, corners in order.
        for (glm::vec3 p : {glm::vec3(10, 0, 0), glm::vec3(10, 0, 10), glm::vec3(0, 0, 10), glm::vec3(0, 0, 0)}) {
            GameObject wp = w->objects().createObject("Waypoint");
            wp.transform().setPosition(p);
            mover->waypoints.push_back(wp);
        }
        mover->speed = 6;
        w->objects().flushAwake();
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) w->frame();
    }
    glm::vec3 at() const { return car.transform().position(); }
};

void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

}  // namespace

TEST_F(Path, FollowsThePathAtItsSpeedAcrossCorners) {
    frames(60);  // 6 units along the first side
    expectNear(at(), {6, 0, 0});
    EXPECT_NEAR(car.transform().eulerAngles().y, 90, 1e-3f);  // facing along +x
    frames(90);  // 9 more: round the first corner, 5 up the second side
    expectNear(at(), {10, 0, 5});
    EXPECT_EQ(mover->current, 1);
    frames(250);  // the rest of the square: 40 units a lap
    expectNear(at(), {0, 0, 0});
    frames(100);  // and round again
    expectNear(at(), {10, 0, 0});
    EXPECT_EQ(mover->current, 1);
}

TEST_F(Path, AnOpenPathEndsAtItsLastWaypoint) {
    mover->loop = false;
    frames(600);
    expectNear(at(), {0, 0, 0});
    EXPECT_EQ(mover->current, 3);
    frames(60);
    expectNear(at(), {0, 0, 0});
}

TEST_F(Path, APauseHoldsTheObjectUntilResumedOrItsTimeIsUp) {
    frames(60);
    mover->pause();
    frames(600);
    expectNear(at(), {6, 0, 0});
    EXPECT_TRUE(mover->paused());
    mover->resume();
    frames(10);
    expectNear(at(), {7, 0, 0});

    mover->pause(1.f);
    frames(59);
    EXPECT_TRUE(mover->paused());
    frames(2);
    EXPECT_FALSE(mover->paused());
    frames(10);
    expectNear(at(), {8, 0, 0});

    // Frozen time does not run a timed pause down.
    mover->pause(0.5f);
    w->clock().setTimeScale(0);
    frames(120);
    EXPECT_TRUE(mover->paused());
}

TEST_F(Path, WaypointsThatAreGoneOrAllInOnePlaceDoNotStopTheWorld) {
    w->objects().destroy(mover->waypoints[0]);
    frames(2);
    EXPECT_EQ(mover->current, 1);
    for (GameObject wp : mover->waypoints)
        if (wp.alive()) wp.transform().setPosition({3, 0, 3});
    frames(120);
    expectNear(at(), {3, 0, 3});
    mover->waypoints.clear();
    frames(5);
    expectNear(at(), {3, 0, 3});
}
