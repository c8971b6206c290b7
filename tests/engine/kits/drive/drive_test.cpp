// The drive kit: headings and aims, and a real car on Bullet driven through a route by the controls layer
// alone, stopping at its end and backing out of a wall it was steered into.
#include "engine/kits/drive/drive.h"

#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "test_car.h"
#include "test_world.h"

using namespace engine;

namespace {

TEST(DriveMath, HeadingErrorIsSignedToTheRightOnTheGround) {
    struct Case {
        glm::vec3 forward, toward;
        float degrees;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 5}, 0.f},  {{0, 0, 1}, {3, 0, 0}, 90.f},  {{0, 0, 1}, {-3, 0, 0}, -90.f},
        {{0, 0, 1}, {1, 7, 1}, 45.f}, {{1, 0, 0}, {0, 0, -1}, 90.f}, {{0, 0, 1}, {0, 0, -1}, 180.f},
        {{0, 0, 1}, {0, 4, 0}, 0.f},  // straight up: no heading to turn to
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std::abs(drive::headingError(c.forward, c.toward)), std::abs(c.degrees), 1e-3f)
            << c.toward.x << " " << c.toward.z;
    EXPECT_GT(drive::headingError({0, 0, 1}, {1, 0, 1}), 0.f);
    EXPECT_LT(drive::headingError({0, 0, 1}, {-1, 0, 1}), 0.f);
}

class Drive : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        tw.makeWorld();
        enginetest::makeGround(w());
        car = enginetest::makeCar(w(), "Car", {0.f, 0.6f, 0.f});
        w().objects().flushAwake();
    }
    World& w() { return *tw.world; }
    enginetest::TestWorld tw;
    GameObject car;
};

TEST_F(Drive, ARouteIsDrivenThroughItsPointsToAStopAtTheLast) {
    drive::RouteDriver driver({{0, 0, 40}, {40, 0, 60}, {40, 0, 110}});
    float closest[3] = {1e9f, 1e9f, 1e9f};
    double took = -1;
    for (int i = 0; i < 60 * 40 && took < 0; ++i) {
        drive::Pose pose = drive::poseOf(car);
        for (size_t k = 0; k < 3; ++k)
            closest[k] =
                std::min(closest[k], glm::length(glm::vec2(pose.position.x, pose.position.z) -
                                                 glm::vec2(driver.points()[k].x, driver.points()[k].z)));
        driver.step(pose, 1.f / 60.f).applyTo(w().input());
        if (driver.arrived() && std::abs(pose.speed) < 0.1f) took = i / 60.0;
        w().frame(1.0 / 60.0);
    }
    ASSERT_GT(took, 0) << "still driving at point " << driver.nextPoint();
    EXPECT_LT(took, 25.0) << "about 130 m of road";
    for (float d : closest) EXPECT_LT(d, 3.f * driver.options().reach) << "every point passed near";
    const glm::vec3 end = car.transform().position();
    EXPECT_LT(glm::length(glm::vec2(end.x - 40.f, end.z - 110.f)), 8.f) << "stopped at the last point";
    EXPECT_EQ(w().input().action(Action::Brake), 1.f) << "held on the brake once there";
}

TEST_F(Drive, ACarDrivenIntoAWallBacksOutAndGoesAround) {
    // A wall across the way, the goal behind it: the driver heads straight in, sticks, backs up and turns.
    GameObject wall = w().objects().createObject("Wall");
    wall.transform().setPosition({1.f, 1.f, 15.f});
    wall.transform().setLocalScale({8.f, 2.f, 1.f});
    wall.add<BoxCollider>();
    w().objects().flushAwake();
    drive::RouteOptions o;
    o.cruise = 8.f;
    drive::RouteDriver driver({{0, 0, 40}}, o);
    bool backed = false;
    double took = -1;
    for (int i = 0; i < 60 * 60 && took < 0; ++i) {
        drive::Pose pose = drive::poseOf(car);
        drive::Controls c = driver.step(pose, 1.f / 60.f);
        backed = backed || c.throttle < 0.f;
        c.applyTo(w().input());
        if (driver.arrived()) took = i / 60.0;
        w().frame(1.0 / 60.0);
    }
    EXPECT_TRUE(backed) << "it backed up";
    EXPECT_GT(took, 0) << "never got past the wall; at " << car.transform().position().x << ", "
                       << car.transform().position().z;
}

TEST_F(Drive, AimsOnTheScreenWhereTheTargetShows) {
    GameObject eye = w().objects().createObject("Eye");
    eye.transform().setPosition({0.f, 2.f, 0.f});
    const float fov = 60.f, aspect = 16.f / 9.f;
    const float tanY = std::tan(glm::radians(fov) * 0.5f);
    struct Case {
        glm::vec3 target;
        float x, y;
        bool on;
    } cases[] = {
        {{0, 2, 10}, 0.f, 0.f, true},                   // dead ahead
        {{10 * tanY * aspect, 2, 10}, 1.f, 0.f, true},  // the right edge
        {{0, 2 + 5 * tanY, 10}, 0.f, 0.5f, true},       // half way up
        {{-30, 2, 10}, -1.f, 0.f, false},               // off to the left
        {{3, 2, -10}, 1.f, -1.f, false},                // behind, on the right, a little down
    };
    for (const Case& c : cases) {
        drive::ScreenAim a = drive::screenAim(eye.transform(), fov, aspect, c.target);
        EXPECT_NEAR(a.x, c.x, 1e-3f) << c.target.x << " " << c.target.y << " " << c.target.z;
        if (c.on) {
            EXPECT_NEAR(a.y, c.y, 1e-3f);
        }
        EXPECT_EQ(a.onScreen, c.on);
    }
    // Looking along +z, a target up and to the right turns the view right and tips it up.
    drive::AimAxes turn = drive::aimAt({0, 0, 0}, {0, 0, 1}, {5, 5, 5});
    EXPECT_GT(turn.x, 0.f);
    EXPECT_GT(turn.y, 0.f);
    EXPECT_NEAR(turn.errorDegrees, glm::degrees(std::acos(1.f / std::sqrt(3.f))), 0.01f);
}

}  // namespace
