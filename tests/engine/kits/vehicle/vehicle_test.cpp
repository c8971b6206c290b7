// The raycast vehicle on Bullet: it stands on its springs, accelerates, brakes, steers, reverses, holds
// still while its controller is off or its body is parked, and sounds its engine and its crashes.
#include "engine/kits/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_source.h"
#include "engine/kits/builtin.h"
#include "engine/kits/path/waypoint_mover.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/hash.h"
#include "engine/platform/input.h"
#include "engine/scene/loader.h"
#include "test_car.h"
#include "test_world.h"

using namespace engine;

namespace {

using enginetest::kCarLayer;
using enginetest::makeCar;

class Vehicle : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        makeScene();
    }
    void makeScene() {
        tw.makeWorld();
        enginetest::makeGround(w());
        car = makeCar(w(), "Car", {0.f, 0.6f, 0.f});
        w().objects().flushAwake();
    }
    World& w() { return *tw.world; }
    VehicleController& vc() { return car.get<VehicleController>(); }
    void input(Action a, float v) { w().input().setAction(a, v); }
    void run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) w().frame();
    }
    enginetest::TestWorld tw;
    GameObject car;
};

}  // namespace

TEST_F(Vehicle, StandsOnItsSpringsLevelAndStill) {
    run(3);
    std::vector<GameObject> wheels;
    for (GameObject c : car.children())
        if (c.tryGet<WheelCollider>()) wheels.push_back(c);
    for (GameObject wheel : wheels) {
        auto& wc = wheel.get<WheelCollider>();
        EXPECT_TRUE(wc.isGrounded());
        EXPECT_NEAR(wc.suspensionForce(), 1200.f * 9.81f / 4.f, 60.f) << "each wheel carries a quarter";
    }
    EXPECT_NEAR(car.transform().position().y, 0.55f, 0.05f);
    EXPECT_LT(angleBetween(car.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)), 0.5f);
    EXPECT_FLOAT_EQ(vc().speed, 0.f);
    // The wheel's mesh hangs where the wheel's centre is.
    const GameObject mesh = wheels[0].children()[0];
    EXPECT_NEAR(mesh.transform().position().y, 0.35f, 0.01f);
}

TEST_F(Vehicle, AcceleratesPastSixtyWithinTenSecondsAndStopsUnderBraking) {
    run(1);
    input(Action::Throttle, 1.f);
    float reached = -1.f;
    for (int i = 1; i <= 600 && reached < 0.f; ++i) {
        w().frame();
        if (vc().speed > 60.f) reached = float(i) / 60.f;
    }
    ASSERT_GT(reached, 0.f) << "still at " << vc().speed << " km/h after 10 s";
    EXPECT_LT(reached, 10.f);
    EXPECT_NEAR(car.transform().position().x, 0.f, 0.5f) << "straight ahead";
    EXPECT_GT(car.transform().position().z, 20.f);
    // Top speed holds it.
    run(25);
    EXPECT_LE(vc().speed, vc().topSpeed + 1.f);
    EXPECT_GT(vc().speed, vc().topSpeed - 10.f);
    input(Action::Throttle, 0.f);
    input(Action::Brake, 1.f);
    run(6);
    EXPECT_FLOAT_EQ(vc().speed, 0.f);
    const glm::vec3 stopped = car.transform().position();
    run(1);
    EXPECT_LT(glm::length(car.transform().position() - stopped), 0.01f) << "held by the brakes";
    EXPECT_FALSE(vc().reversing()) << "the brake pedal never reverses";
}

TEST_F(Vehicle, SteeringTurnsItAndTheFrontWheels) {
    run(1);
    input(Action::Throttle, 0.5f);
    run(2);
    input(Action::Steer, 1.f);
    run(2);
    EXPECT_GT(car.transform().position().x, 1.f) << "a positive steer turns right (+x)";
    const float yaw = car.transform().eulerAngles().y;
    EXPECT_GT(yaw, 20.f);
    EXPECT_LT(yaw, 180.f);
    EXPECT_GT(car.children()[0].get<WheelCollider>().steerAngle(), 10.f);
    // The wheel's mesh steers with it: its axle (spun about, never tilted) turns by the steering angle.
    const glm::vec3 axle =
        car.children()[0].children()[0].transform().localRotation() * glm::vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(glm::degrees(std::atan2(-axle.z, axle.x)),
                car.children()[0].get<WheelCollider>().steerAngle(), 0.01f);
    EXPECT_FLOAT_EQ(car.children()[2].get<WheelCollider>().steerAngle(), 0.f)
        << "the rear wheels do not steer";
    // Speed narrows the steering.
    const float slow = car.children()[0].get<WheelCollider>().steerAngle();
    input(Action::Steer, 0.f);
    input(Action::Throttle, 1.f);
    run(8);
    input(Action::Steer, 1.f);
    run(0.1);
    EXPECT_LT(car.children()[0].get<WheelCollider>().steerAngle(), slow);
}

TEST_F(Vehicle, ANegativeThrottleBrakesThenReverses) {
    run(1);
    input(Action::Throttle, 1.f);
    run(2);
    const float forward = vc().speed;
    input(Action::Throttle, -1.f);
    run(0.2);
    EXPECT_LT(vc().speed, forward) << "first it brakes";
    EXPECT_FALSE(vc().reversing());
    run(8);
    EXPECT_TRUE(vc().reversing());
    EXPECT_LT(vc().speed, -20.f);
    EXPECT_GE(vc().speed, -vc().reverseSpeed - 1.f) << "no faster than the reverse speed";
    input(Action::Throttle, 1.f);
    run(5);
    EXPECT_FALSE(vc().reversing());
    EXPECT_GT(vc().speed, 10.f);
}

TEST_F(Vehicle, TheHandbrakeStopsIt) {
    run(1);
    input(Action::Throttle, 1.f);
    run(3);
    input(Action::Throttle, 0.f);
    input(Action::Handbrake, 1.f);
    run(5);
    EXPECT_FLOAT_EQ(vc().speed, 0.f);
    EXPECT_FLOAT_EQ(car.children()[2].get<WheelCollider>().rpm(), 0.f) << "the rear wheels are locked";
}

TEST_F(Vehicle, DisabledItBrakesAndIgnoresTheControls) {
    run(1);
    input(Action::Throttle, 1.f);
    run(2);
    vc().enabled = false;
    run(4);
    EXPECT_FLOAT_EQ(vc().speed, 0.f);
    const glm::vec3 at = car.transform().position();
    run(1);
    EXPECT_LT(glm::length(car.transform().position() - at), 0.01f);
}

// With a driving camera in the world, the controls drive the car it follows and no other; handing the
// camera to the second car hands the controls over, and the camera comes round behind it, framed as
// that car asks.
TEST_F(Vehicle, TheControlsDriveTheCarTheDrivingCameraFollows) {
    GameObject other = makeCar(w(), "Other", {20.f, 0.6f, 0.f});
    GameObject cam = w().objects().createObject("DrivingCamera");
    auto& follow = cam.add<FollowCamera>();
    follow.target = car;
    w().objects().flushAwake();
    run(1);
    input(Action::Throttle, 1.f);
    run(2);
    EXPECT_GT(vc().speed, 10.f);
    EXPECT_FLOAT_EQ(other.get<VehicleController>().speed, 0.f);
    // Behind the followed car (it drives along +z) and above it, looking at it.
    const Transform c = cam.transform();
    EXPECT_LT(c.position().z, car.transform().position().z - 3.f);
    EXPECT_GT(c.position().y, car.transform().position().y + 1.f);
    EXPECT_GT(glm::dot(c.forward(), glm::normalize(car.transform().position() - c.position())), 0.99f);

    // The second car frames itself farther back and higher, as a bus does.
    auto& framing = other.add<VehicleCameraConfig>();
    framing.distance = 12.f;
    framing.height = 5.f;
    follow.target = other;
    run(4);
    EXPECT_GT(other.get<VehicleController>().speed, 10.f);
    EXPECT_LT(vc().speed, 1.f);
    const float back = glm::length(glm::vec2(c.position().x, c.position().z) -
                                   glm::vec2(other.transform().position().x, other.transform().position().z));
    EXPECT_GT(back, 11.5f);
    EXPECT_LT(back, 16.f);  // it trails a little at speed
    EXPECT_NEAR(c.position().y - other.transform().position().y, 5.f, 0.5f);

    // A hidden camera drives nothing.
    cam.setActive(false);
    run(4);
    EXPECT_LT(other.get<VehicleController>().speed, 1.f);
}

// The driving camera never stands in a wall or a vehicle: a wall across the road behind the car holds the
// camera's place at the start, and a tall van parked beside the car stands where the camera swings as the
// car drives off and turns away from it; frame by frame the camera keeps its radius from both (without
// the pull-in it is in the wall for 17 frames and in the van for 45).
TEST_F(Vehicle, TheDrivingCameraStaysOutOfWallsAndVehicles) {
    auto wall = [&](const char* name, glm::vec3 at, glm::vec3 size, bool body) {
        GameObject o = w().objects().createObject(name);
        o.transform().setPosition(at);
        o.transform().setLocalScale(size);
        o.add<BoxCollider>();
        if (body) o.add<Rigidbody>().isKinematic = true;
    };
    wall("Wall", {0.f, 2.f, -3.5f}, {30.f, 4.f, 0.5f}, false);
    wall("Van", {-2.3f, 1.8f, 0.f}, {2.f, 3.6f, 4.4f}, true);
    GameObject cam = w().objects().createObject("DrivingCamera");
    auto& follow = cam.add<FollowCamera>();
    follow.target = car;
    w().objects().flushAwake();
    follow.snap();
    auto clear = [&](const char* when) {
        const glm::vec3 at = cam.transform().position();
        for (Collider* c : w().physics().overlapSphere(at, 0.29f, false))
            ADD_FAILURE() << when << ": the camera at " << at.x << ", " << at.y << ", " << at.z << " is in \""
                          << c->gameObject().name() << "\"";
    };
    clear("snapped");
    EXPECT_GT(cam.transform().position().z, -3.25f + 0.29f) << "in front of the wall, not behind it";
    input(Action::Throttle, 0.6f);
    for (int frame = 0; frame < 240; ++frame) {
        if (frame == 60) input(Action::Steer, 1.f);  // turning away swings the camera towards the van
        if (frame == 120) input(Action::Steer, 0.f);
        run(1.f / 60.f);
        clear("driving");
        if (HasFailure()) break;
    }
    EXPECT_GT(glm::length(car.transform().position()), 10.f) << "the car drove off";
}

// The content's cars as the scenes place them, on flat ground: once settled on their springs they hold
// still, with no input (the tyres' rest), with the brake held and with the controller off.
TEST_F(Vehicle, EveryPrefabCarStandsStillWithNoInputBrakedOrSwitchedOff) {
    // The content's cars carry a behaviour of the game's (the contacts a driven car passes on to the
    // sedan's rules): an inert stand-in takes its place here.
    struct PassesNothing : Behaviour {
        static void describe(Describe<PassesNothing>&) {}
    };
    tw.registry.add<PassesNothing>("PassContacts");
    enum class Stand { NoInput, Braking, ControllerOff };
    for (const char* prefab : {"suv", "sedan", "flatbed"})
        for (Stand stand : {Stand::NoInput, Stand::Braking, Stand::ControllerOff}) {
            SCOPED_TRACE(std::string(prefab) + " standing " + std::to_string(int(stand)));
            tw.makeWorld();
            w().physics().useBackend(makePhysicsBackend("bullet"));
            GameObject ground = w().objects().createObject("Ground");
            ground.transform().setPosition({0.f, -0.5f, 0.f});
            ground.transform().setLocalScale({200.f, 1.f, 200.f});
            ground.add<BoxCollider>();
            LoadError error;
            const std::string scene = std::string(R"({ "scene": "Stand", "objects": [ { "use": "prefabs/)") +
                                      prefab +
                                      R"(.json", "position": [3, 1, -2], "rotation": [0, 30, 0] } ] })";
            auto def = parseSceneText(scene, "stand.json", tw.registry, PATROL_TEST_DIR "/../content", error);
            ASSERT_TRUE(def) << error.text();
            GameObject vehicle = instantiate(w().objects(), *def).at(0);
            w().objects().flushAwake();
            auto& controller = vehicle.get<VehicleController>();
            if (stand == Stand::Braking) input(Action::Brake, 1.f);
            if (stand == Stand::ControllerOff) controller.enabled = false;
            run(2);  // dropped onto its wheels and settled
            const glm::vec3 at = vehicle.transform().position();
            const glm::quat turned = vehicle.transform().rotation();
            run(3);
            EXPECT_LT(glm::length(vehicle.transform().position() - at), 1e-4f) << "moved from where it stood";
            EXPECT_LT(angleBetween(vehicle.transform().rotation(), turned), 0.01f);
            EXPECT_FLOAT_EQ(controller.speed, 0.f);
            input(Action::Brake, 0.f);
        }
}

TEST_F(Vehicle, AKinematicBodyIsParkedWhereItIsAndItsSpeedMayBeWritten) {
    run(1);
    car.get<Rigidbody>().isKinematic = true;
    input(Action::Throttle, 1.f);
    const glm::vec3 at = car.transform().position();
    run(1);
    EXPECT_EQ(car.transform().position(), at);
    EXPECT_FLOAT_EQ(vc().speed, 0.f);
    vc().speed = 42.f;
    run(0.5);
    EXPECT_FLOAT_EQ(vc().speed, 42.f) << "a written speed holds while parked";
}

TEST_F(Vehicle, TheEngineHumsWithTheSpeedAndCrashesSoundByImpact) {
    run(1);
    auto& engine = car.child("EngineSound").get<AudioSource>();
    EXPECT_EQ(engine.clip, "engine_hum");
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_FLOAT_EQ(engine.pitch, vc().minEnginePitch);
    EXPECT_FLOAT_EQ(engine.volume, vc().minEngineVolume);
    input(Action::Throttle, 1.f);
    run(3);
    EXPECT_GT(engine.pitch, vc().minEnginePitch + 0.2f);
    EXPECT_GT(engine.volume, vc().minEngineVolume + 0.1f);
    vc().engineSound = false;
    run(0.1);
    EXPECT_FLOAT_EQ(engine.volume, 0.f);

    // Into a wall at speed: the crash sound, louder the harder the hit.
    auto& crash = car.child("CrashSound").get<AudioSource>();
    EXPECT_FALSE(crash.isPlaying());
    GameObject wall = w().objects().createObject("Wall");
    wall.transform().setPosition(car.transform().position() + glm::vec3(0.f, 1.f, 8.f));
    wall.add<BoxCollider>().size = {20.f, 2.f, 1.f};
    run(2);
    EXPECT_EQ(crash.clip, "crash");
    EXPECT_GT(crash.plays(), 0u);
    EXPECT_GT(crash.volume, 0.5f);
    EXPECT_LE(crash.volume, vc().maxCrashVolume);
}

TEST_F(Vehicle, ACarAndTrafficGiveBitIdenticalTransformsAtSixtyAndFiftyFramesASecond) {
    // The car circles on a held steer; three traffic cars (kinematic bodies on looping paths) cross its
    // circle and get hit. 3,000 fixed steps of 0.02 s, then one hash of every transform.
    auto hashOfRun = [&](double fps) {
        makeScene();
        std::vector<GameObject> traffic;
        for (int i = 0; i < 3; ++i) {
            GameObject t = w().objects().createObject("Traffic");
            t.setLayer(1);
            t.transform().setPosition({-30.f + 10.f * float(i), 0.8f, 15.f});
            t.add<Rigidbody>().isKinematic = true;
            t.add<BoxCollider>().size = {2.f, 1.5f, 4.5f};
            auto& mover = t.add<WaypointMover>();
            mover.speed = 6.f + float(i);
            mover.loop = true;
            for (glm::vec3 p : {glm::vec3(30, 0.8f, 15), glm::vec3(30, 0.8f, 25), glm::vec3(-30, 0.8f, 25),
                                glm::vec3(-30, 0.8f, 15)}) {
                GameObject point = w().objects().createObject("Waypoint");
                point.transform().setPosition(p);
                mover.waypoints.push_back(point);
            }
            traffic.push_back(t);
        }
        w().objects().flushAwake();
        input(Action::Throttle, 0.6f);
        input(Action::Steer, 0.35f);
        const int frames = int(60.0 * fps + 0.5);  // 60 s: 3,000 steps
        for (int i = 0; i < frames; ++i) w().frame(1.0 / fps);
        uint64_t h = engine::kFnvOffset;
        std::vector<GameObject> all{car};
        for (GameObject c : car.children()) {
            all.push_back(c);
            for (GameObject m : c.children()) all.push_back(m);
        }
        all.insert(all.end(), traffic.begin(), traffic.end());
        for (GameObject o : all) {
            const glm::vec3 p = o.transform().position();
            const glm::quat q = o.transform().rotation();
            const float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            h = engine::fnv1a(v, sizeof v, h);
        }
        EXPECT_GT(glm::length(car.transform().position()), 5.f) << "the car drove";
        EXPECT_GT(car.child("CrashSound").get<AudioSource>().plays(), 0u) << "and met the traffic";
        return h;
    };
    const uint64_t at60 = hashOfRun(60.0);
    EXPECT_EQ(hashOfRun(60.0), at60) << "the same run twice";
    EXPECT_EQ(hashOfRun(50.0), at60) << "whatever the frame rate";
}

TEST_F(Vehicle, DrivingThroughATriggerEntersOnceAndExitsOnce) {
    struct Gate : Behaviour {
        int enters = 0, exits = 0;
        void onTriggerEnter(Collider&) override { ++enters; }
        void onTriggerExit(Collider&) override { ++exits; }
    };
    tw.registry.add<Gate>("Gate");
    GameObject gate = w().objects().createObject("Gate");
    gate.transform().setPosition({0.f, 1.f, 25.f});
    auto& box = gate.add<BoxCollider>();
    box.isTrigger = true;
    box.size = {6.f, 2.f, 2.f};
    auto& g = gate.add<Gate>();
    w().objects().flushAwake();
    run(1);
    input(Action::Throttle, 1.f);
    run(4);
    input(Action::Throttle, 0.f);
    input(Action::Brake, 1.f);
    run(4);
    EXPECT_GT(car.transform().position().z, 35.f) << "through the gate";
    EXPECT_EQ(g.enters, 1);
    EXPECT_EQ(g.exits, 1);
}
