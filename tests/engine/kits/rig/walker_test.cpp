// The rig on foot seen from behind: the walker (along its view, on the ground, out of walls, only while
// its figure shows) and its camera (live from the figure's showing until the driving view is back).
#include "engine/kits/rig/walker.h"

#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "test_world.h"

using namespace engine;

namespace {

// Every case runs on each physics backend the build has.
class WalkerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        tw.makeWorld();
        w().physics().useBackend(makePhysicsBackend(GetParam()));
        box("Ground", {0, -0.5f, 0}, {100, 1, 100});
        root = w().objects().createObject("Walker");
        root.add<SphereCollider>().radius = 0.5f;  // his own trigger never stops him
        root.get<SphereCollider>().isTrigger = true;
        figure = w().objects().createObject("Figure", root);
        figure.add<BoxCollider>().size = {0.5f, 1.8f, 0.5f};  // nor does his own body
        view = w().objects().createObject("View");
        view.add<Camera>();
        driving = w().objects().createObject("DrivingView");
        driving.transform().setEulerAngles({0, 90, 0});  // the car looked along +x
        walker = &root.add<Walker>();
        walker->figure = figure;
        walker->view = view;
        camera = &view.add<WalkerCamera>();
        camera->walker = root;
        camera->figure = figure;
        camera->drivingView = driving;
        root.transform().setPosition({0, 2, 0});
        w().objects().flushAwake();
    }
    World& w() { return *tw.world; }
    GameObject box(const char* name, glm::vec3 at, glm::vec3 size) {
        GameObject o = w().objects().createObject(name);
        o.transform().setPosition(at);
        o.add<BoxCollider>().size = size;
        w().objects().flushAwake();
        return o;
    }
    void seconds(double s) {
        for (int n = static_cast<int>(s * 60 + 0.5); n > 0; --n) w().frame();
    }
    glm::vec3 at() const { return root.transform().position(); }

    enginetest::TestWorld tw;
    GameObject root, figure, view, driving;
    Walker* walker = nullptr;
    WalkerCamera* camera = nullptr;
};

}  // namespace

TEST_P(WalkerTest, WalksAlongHisViewOnTheGroundAndStopsAtAWallThenSlidesAlongIt) {
    seconds(1);
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(at().y, 0.9f, 0.01f) << "the capsule stands on the ground";
    EXPECT_TRUE(camera->live) << "his figure shows: the view is his";
    EXPECT_NEAR(camera->heading, 90.f, 0.01f) << "it takes the way the driving view looked";

    // Forward is the view's heading (+x here), at speed × tilt; he turns to face it.
    w().input().setAction(Action::MoveY, 0.5f);
    seconds(1);
    EXPECT_NEAR(at().x, 2.f, 0.05f);
    EXPECT_NEAR(at().z, 0.f, 0.01f);
    EXPECT_NEAR(figure.transform().eulerAngles().y, 90.f, 1.f);

    // A wall across the way: he stops a radius short of it ...
    box("Wall", {6, 1, 0}, {1, 2, 20});  // its near face at x 5.5
    w().input().setAction(Action::MoveY, 1);
    seconds(2);
    EXPECT_NEAR(at().x, 5.5f - walker->radius, 0.01f);
    EXPECT_FALSE(walker->moving);
    // ... and walking into it at a slant he slides along it with what is left of the step.
    w().input().setAction(Action::MoveX, -1);  // to the left of +x is +z
    seconds(1);
    EXPECT_NEAR(at().x, 5.5f - walker->radius, 0.01f);
    EXPECT_GT(at().z, 2.5f);
    EXPECT_TRUE(walker->moving);

    // A trigger in the way never stops him.
    w().input().setAction(Action::MoveY, 0);
    GameObject zone = box("Zone", {0, 1, 8}, {20, 2, 1});
    zone.get<BoxCollider>().isTrigger = true;
    seconds(2);
    EXPECT_GT(at().z, 9.f);
}

TEST_P(WalkerTest, HeWalksOnlyWhileHisFigureShowsAndTheViewStaysUntilTheDrivingViewIsBack) {
    seconds(0.5);
    const glm::vec3 before = at();
    // An inspection hides his figure: he stands, and the view stays on him (the screen keeps a view).
    figure.setActive(false);
    driving.setActive(false);
    w().input().setAction(Action::MoveY, 1);
    seconds(0.5);
    EXPECT_EQ(at(), before);
    EXPECT_TRUE(view.get<Camera>().enabled);

    // The aim turns the view about him, 5 m behind and 2.6 m above.
    w().input().setAction(Action::MoveY, 0);
    w().input().setAction(Action::AimX, -0.75f);
    seconds(1);
    w().input().setAction(Action::AimX, 0);
    EXPECT_NEAR(camera->heading, 0.f, 0.5f);
    EXPECT_NEAR(view.transform().position().z, before.z - 5.f, 0.05f);
    EXPECT_NEAR(view.transform().position().y, before.y + 2.6f, 0.01f);

    // Back in the car: the driving view shows, his figure does not, and his view goes off.
    driving.setActive(true);
    seconds(0.1);
    EXPECT_FALSE(camera->live);
    EXPECT_FALSE(view.get<Camera>().enabled);
    // The driving view hidden with nobody on foot (a fight from the car) does not bring it back.
    driving.setActive(false);
    seconds(0.1);
    EXPECT_FALSE(view.get<Camera>().enabled);
}

INSTANTIATE_TEST_SUITE_P(Backends, WalkerTest, ::testing::ValuesIn(physicsBackendNames()),
                         [](const auto& param) { return param.param; });
