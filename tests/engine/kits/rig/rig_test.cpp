// The first-person rig kit: the damage handler's hit, death and removal; the on-foot motor; weapons;
// the touch input.
#include "engine/kits/rig/rig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/kits/builtin.h"
#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/rig/on_foot.h"
#include "engine/kits/rig/touch_input.h"
#include "engine/kits/rig/weapon.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "test_world.h"

using namespace engine;

namespace {

// Counts the game's steps that run after the kit's.
struct CountingHandler final : DamageHandler {
    int after = 0;
    // Overrides the base handler's hook and ignores its argument. The table test expects one call
    // per accepted hit and none for a refused one, so the count shows whether ApplyDamage ran
    // through.
    void afterHit(float) override { ++after; }
};

// Another behaviour with a `wait` on the same object as a handler, as the game's vehicles have.
struct OtherWait final : Behaviour {
    int waits = 0;
    void wait() { ++waits; }
    // Registers the same op name as DyingHandler on purpose. A death event sent to the whole
    // object by name would raise this count, which the death test expects to stay 0.
    static void describe(Describe<OtherWait>& d) { d.op("wait", &OtherWait::wait); }
};

// Stands for a game handler that plays out its own death: the event named in deathEvent calls
// wait(), which counts the call and hands over to the kit's dieLater() for the delayed removal.
struct DyingHandler final : DamageHandler {
    int waits = 0;
    void wait() {
        ++waits;
        dieLater();
    }
    static void describe(Describe<DyingHandler>& d) {
        describeKit(d);
        // This string has to match what the tests put in deathEvent, since the event finds the
        // step by its op name.
        d.op("wait", &DyingHandler::wait);
    }
};

// Every case runs on each physics backend the build has.
class RigTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        tw.registry.add<CountingHandler>("CountingHandler");
        tw.registry.add<OtherWait>("OtherWait");
        tw.registry.add<DyingHandler>("DyingHandler");
        tw.makeWorld();
        // The parameter is a backend name. The backend is chosen before a test creates its first
        // object, so all of the test's colliders belong to it.
        w().physics().useBackend(makePhysicsBackend(GetParam()));
    }
    // Looks the world up on each call instead of keeping a reference, because the death spawn test
    // makes a second world halfway through.
    World& w() { return *tw.world; }
    GameObject object(const std::string& name, GameObject parent = {}) {
        return w().objects().createObject(name, parent);
    }
    // Wakes the components added so far. Tests call it after building their objects and before
    // driving them.
    void settle() { w().objects().flushAwake(); }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.55 s gives 33 frames even if the
        // product lands just under 33. The count relies on frame() without an argument advancing a
        // sixtieth of a second.
        for (int n = static_cast<int>(s * 60 + 0.5); n > 0; --n) w().frame();
    }
    enginetest::TestWorld tw;
};

}  // namespace

TEST_P(RigTest, AHitIsIgnoredWhileDisabledInactiveOrDead) {
    GameObject officer = object("Officer");
    auto& h = officer.add<CountingHandler>();
    GameObject eye = object("Eye", officer);
    // The overlay sits on a child of the officer, so the handler has to look below its own object
    // to flash it.
    auto& pain = eye.add<PainOverlay>();
    settle();

    // Damage is subtracted from health: 100 - 10 = 90, 5 - 10 = -5 with no floor at zero, and 95 +
    // 10 = 105 is cut to the maximum of 100. The last four rows are refused hits, which leave the
    // health, the step count and the overlay untouched.
    struct Case {
        const char* what;
        float health;
        bool enabled, active;
        float amount, healthAfter;
        int afterSteps;
        float pain;
    } cases[] = {
        {"an ordinary hit", 100, true, true, 10, 90, 1, 1},
        {"a hit to below zero", 5, true, true, 10, -5, 1, 1},
        {"a healing hit stops at the maximum", 95, true, true, -10, 100, 1, 1},
        {"disabled", 100, false, true, 10, 100, 0, 0},
        {"inactive", 100, true, false, 10, 100, 0, 0},
        {"already at zero", 0, true, true, 10, 0, 0, 0},
        {"already below zero", -1, true, true, 10, -1, 0, 0},
    };
    // One handler serves all rows, so each row sets everything the previous one may have changed.
    // The row after the fatal hit expects a hit at health 95 to count again, so being dead has to
    // follow from the health value and not from a remembered flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.health = c.health;
        h.maxHealth = 100;
        h.enabled = c.enabled;
        officer.setActive(c.active);
        h.after = 0;
        pain.strength = 0;
        h.ApplyDamage(c.amount);
        EXPECT_FLOAT_EQ(h.health, c.healthAfter);
        EXPECT_EQ(h.after, c.afterSteps);
        EXPECT_FLOAT_EQ(pain.strength, c.pain) << "the pain overlay flashes on every hit taken";
    }
    officer.setActive(true);
    h.enabled = true;
    h.health = 100;
    h.ApplyDamage(1);
    seconds(0.25);
    // Strength goes from 1 to about a half in 0.25 s. With a linear fade that means 0.5 s in all,
    // and one frame more or less shifts the value by about 0.033, inside the tolerance.
    EXPECT_NEAR(pain.strength, 0.5f, 0.05f) << "and fades over its fade time";
}

TEST_P(RigTest, TheDeathEventReachesTheHandlerAloneAndDieFollowsAfterTheDelay) {
    GameObject soldier = object("Soldier");
    // Added before the handler, so a search by name in the order of adding would meet this wait
    // first.
    auto& other = soldier.add<OtherWait>();
    auto& h = soldier.add<DyingHandler>();
    auto& sound = soldier.add<AudioSource>();
    settle();
    h.health = 10;
    h.deathEvent = "wait";
    h.deathEventDelay = 1.f;
    // Equal bounds leave no spread in the delay, which lets the test check fixed moments.
    h.minDieDelay = h.maxDieDelay = 0.5f;
    h.deathSound = "scream";

    h.ApplyDamage(4);
    seconds(2);
    EXPECT_EQ(h.waits, 0) << "no death yet";
    // 10 - 4 - 6 is exactly 0, and that already counts as death. The event is then due after 1 s,
    // so the checks at 0.9 s and 1.1 s stand on either side of it.
    h.ApplyDamage(6);
    seconds(0.9);
    EXPECT_EQ(h.waits, 0);
    seconds(0.2);
    EXPECT_EQ(h.waits, 1);
    EXPECT_EQ(other.waits, 0) << "the other behaviour's wait is not the handler's";
    EXPECT_TRUE(soldier.activeSelf());
    // wait() ran about 1 s after the fatal hit and dieLater() adds 0.5 s, so the removal is due
    // near 1.5 s. This brings the clock to 1.65 s.
    seconds(0.55);
    EXPECT_FALSE(soldier.activeSelf()) << "the kit's Die removes the object";
    EXPECT_EQ(sound.oneShotCount(), 1);
    EXPECT_EQ(sound.lastOneShot(), "scream");

    // A death played out by something else first (the step called by name) is not played out again.
    GameObject second = object("Second");
    auto& h2 = second.add<DyingHandler>();
    settle();
    h2.deathEvent = "wait";
    h2.deathEventDelay = 1.f;
    // Five seconds keeps the object active through the 1.5 s below. The event that falls due at 1
    // s must therefore be skipped because the death has already begun, not because the object is
    // gone.
    h2.minDieDelay = h2.maxDieDelay = 5.f;
    h2.ApplyDamage(100);
    h2.wait();
    seconds(1.5);
    EXPECT_EQ(h2.waits, 1);
}

TEST_P(RigTest, DeathSpawnsComeFromPrefabsAndABadOneIsNamed) {
    namespace fs = std::filesystem;
    // One folder per backend and process: ctest runs the cases side by side.
    const fs::path dir =
        fs::temp_directory_path() / ("patrol_rig_spawns_" + GetParam() + "_" + std::to_string(::getpid()));
    fs::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs/body.json")
        << R"({ "name": "Body", "components": [ { "type": "MeshRenderer" } ] })";
    // Valid JSON, but its component type is not registered, so the failure comes from building the
    // prefab and not from parsing the file.
    std::ofstream(dir / "prefabs/broken.json")
        << R"({ "name": "Broken", "components": [ { "type": "NoSuchKind" } ] })";
    // Replaces the world from SetUp with one that reads its files from this folder. The new world
    // needs its backend chosen again.
    tw.makeWorld(dir.string());
    w().physics().useBackend(makePhysicsBackend(GetParam()));

    GameObject soldier = object("Soldier");
    auto& h = soldier.add<DamageHandler>();
    settle();
    soldier.transform().setPosition({3, 0, 4});
    // The broken prefab stands between two good ones, so the count of two bodies shows that a
    // failure does not stop the rest of the list, and that a prefab named twice is spawned twice.
    h.deathSpawns = {"prefabs/body.json", "prefabs/broken.json", "prefabs/body.json"};
    h.Die();
    EXPECT_FALSE(soldier.activeSelf());
    std::vector<GameObject> bodies;
    // Spawned bodies are looked for among the roots: they must not hang below the soldier, which
    // is inactive by now.
    for (GameObject r : w().objects().roots())
        if (r.name() == "Body") bodies.push_back(r);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].transform().position(), glm::vec3(3, 0, 4));
    int named = 0;
    for (auto& l : tw.lines.lines())
        if (l.level == LogLevel::Error && l.text.find("prefabs/broken.json") != std::string::npos) ++named;
    EXPECT_EQ(named, 1) << "one line for the file, however often it is asked for";
    fs::remove_all(dir);
}

TEST_P(RigTest, ARespawnerBringsTheObjectBackWhereItStarted) {
    GameObject soldier = object("Soldier");
    // The place is set before settle() and the move to (9, 9, 9) comes after it. The respawn is
    // expected at (1, 2, 3), so the start must have been noted by the time of that move.
    soldier.transform().setPosition({1, 2, 3});
    auto& h = soldier.add<DamageHandler>();
    auto& r = soldier.add<Respawner>();
    settle();
    r.delay = 1;
    GameObject hole = object("Hole", soldier);
    hole.setTag("BulletHole");
    soldier.transform().setPosition({9, 9, 9});
    // Takes health to 100 - 150 = -50, so the 100 expected after the respawn shows that it was
    // refilled.
    h.ApplyDamage(150);
    h.Die();
    EXPECT_FALSE(soldier.activeSelf());
    seconds(1.1);
    EXPECT_TRUE(soldier.activeSelf());
    EXPECT_EQ(soldier.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(h.health, 100);
    EXPECT_TRUE(hole.alive()) << "a respawned object is not cleaned up";

    soldier.get<Respawner>().enabled = false;
    w().objects().destroy(soldier.get<Respawner>());
    // Lets the destruction take effect, so that the next Die() finds no respawner on the object.
    w().frame();
    h.Die();
    w().frame();
    EXPECT_FALSE(hole.alive()) << "without a respawner the bullet holes go with the object";
}

// ---- on foot ---------------------------------------------------------------------------------------

namespace {

struct Walker {
    GameObject rig, head;
    // Points into the component held by the rig object, so it must not be used once the rig is
    // destroyed.
    FirstPersonMotor* motor;
};

// Builds a rig with the collider and motor on the root and the camera on a child head. Yaw can
// then turn the whole body while pitch tilts the head alone.
Walker walker(RigTest& t, World& w) {
    GameObject rig = w.objects().createObject("Rig");
    rig.add<SphereCollider>().radius = 0.5f;  // its own collider never stops it
    auto& motor = rig.add<FirstPersonMotor>();
    GameObject head = w.objects().createObject("Head", rig);
    head.transform().setLocalPosition({0, 0.8f, 0});
    head.add<Camera>();
    motor.head = head;
    w.objects().flushAwake();
    (void)t;
    return {rig, head, &motor};
}

// `at` is the centre and `size` the full extent, so a box at y -0.5 with height 1 has its top at y
// 0. It wakes the new object itself, so callers need no settle() for it.
GameObject box(World& w, const char* name, glm::vec3 at, glm::vec3 size) {
    GameObject o = w.objects().createObject(name);
    o.transform().setPosition(at);
    o.add<BoxCollider>().size = size;
    w.objects().flushAwake();
    return o;
}

}  // namespace

TEST_P(RigTest, TheRigFallsOntoTheGroundWalksAndStopsAtAWall) {
    box(w(), "Ground", {0, -0.5f, 0}, {100, 1, 100});
    Walker p = walker(*this, w());
    p.rig.transform().setPosition({0, 3, 0});
    seconds(2);
    EXPECT_TRUE(p.motor->grounded);
    // The rig's origin comes to rest 0.9 m above the ground's top at y 0.
    EXPECT_NEAR(p.rig.transform().position().y, 0.9f, 0.01f) << "the capsule stands on the ground";

    w().input().setAction(Action::MoveY, 1);
    seconds(1);
    EXPECT_NEAR(p.rig.transform().position().z, 3.f, 0.1f) << "walkSpeed metres a second forwards";

    box(w(), "Wall", {0, 1, 6}, {10, 2, 1});  // its near face at z 5.5
    seconds(3);
    // Three more seconds at 3 m/s would carry a free walker to about z 12, so ending at 5.1 means
    // that the wall held it.
    EXPECT_NEAR(p.rig.transform().position().z, 5.5f - 0.4f, 0.05f) << "stopped a radius short of the wall";

    // A trigger never stops it.
    w().input().setAction(Action::MoveY, 0);
    w().input().setAction(Action::MoveX, 1);
    // Spans x 2.5 to 3.5 and z 3 to 7, right across the rig's way along x at z 5.1.
    GameObject zone = box(w(), "Zone", {3, 1, 5}, {1, 2, 4});
    // box() has already woken the collider as a solid one, so the flag has to take effect on a
    // live collider.
    zone.get<BoxCollider>().isTrigger = true;
    seconds(2);
    // Two seconds at 3 m/s lead to about x 6. A solid zone would have stopped the rig near 2.1.
    EXPECT_GT(p.rig.transform().position().x, 5.f);
}

TEST_P(RigTest, TheRigLooksWithTheAimAndOnlyWalksFreeWithItsCameraOn) {
    Walker p = walker(*this, w());
    w().input().setAction(Action::AimX, 0.5f);
    w().input().setAction(Action::AimY, 1);
    seconds(1);
    // Half aim for one second gives 60 degrees, so full aim turns at 120 degrees a second.
    EXPECT_NEAR(p.rig.transform().eulerAngles().y, 60.f, 1.f);
    EXPECT_FLOAT_EQ(p.motor->pitch, 80.f) << "pitch stays within maxPitch";
    // Looking up is a positive pitch on the motor but a negative x angle on the head.
    EXPECT_NEAR(angleBetween(p.head.transform().localRotation(), quatFromEuler({-80, 0, 0})), 0.f, 0.01f);

    // Nothing below within the probe: no endless fall.
    const float y = p.rig.transform().position().y;
    EXPECT_FLOAT_EQ(y, 0.f);

    // Seated on a vehicle, or put aside with its camera off, it stays as it is.
    w().input().setAction(Action::MoveY, 1);
    GameObject car = object("Car");
    p.rig.transform().setParent(car);
    const glm::quat seated = p.rig.transform().localRotation();
    seconds(0.5);
    EXPECT_EQ(p.rig.transform().localPosition(), glm::vec3(0));
    EXPECT_NEAR(angleBetween(p.rig.transform().localRotation(), seated), 0.f, 0.01f);
    p.rig.transform().setParent({});
    p.head.get<Camera>().enabled = false;
    seconds(0.5);
    EXPECT_EQ(p.rig.transform().position(), glm::vec3(0));
    p.head.get<Camera>().enabled = true;
    seconds(0.5);
    // Half a second at 3 m/s is 1.5 m. The yaw still turning bends the path slightly, hence the
    // lower bound of 1.
    EXPECT_GT(glm::length(p.rig.transform().position()), 1.f);
}

// ---- weapons -----------------------------------------------------------------------------------------

TEST_P(RigTest, AWeaponHitsWhatTheCrosshairPointsAtPastItsOwnVehicleAtItsRate) {
    // A car with the gunner seated inside its box; targets ahead and to the right.
    GameObject car = box(w(), "Car", {0, 1, 0}, {2, 2, 4});
    GameObject gunner = object("Gunner", car);
    auto& sight = gunner.add<Crosshair>();
    GameObject eye = object("Eye", gunner);
    eye.add<Camera>().fieldOfView = 60;
    GameObject gun = object("Gun", car);
    auto& weapon = gun.add<Weapon>();
    // Flash and tracer hang on the gun, while the impact is a root object because it is placed at
    // the point hit in the world.
    GameObject flash = object("Flash", gun), tracer = object("Tracer", gun), impact = object("Impact");
    weapon.camera = eye;
    weapon.crosshair = gunner;
    weapon.muzzleFlash = flash;
    weapon.tracer = tracer;
    weapon.impact = impact;
    weapon.use = WeaponUse::Seated;
    weapon.damage = 7;
    weapon.fireRate = 4;
    settle();
    EXPECT_FALSE(flash.activeSelf()) << "feedback starts hidden";

    GameObject ahead = box(w(), "Ahead", {0, 1, 20}, {2, 2, 2});
    auto& aheadHealth = ahead.add<DamageHandler>();
    GameObject right = box(w(), "Right", {10, 1, 20}, {2, 2, 2});
    GameObject rightPart = object("Door", right);  // hits on a part go to the handler above it
    rightPart.add<BoxCollider>().size = {2, 2, 2};
    right.add<DamageHandler>();
    settle();

    // Fire stays held from here to the end of the test, so each later silence is caused by the
    // condition changed just before it.
    w().input().setAction(Action::Fire, 1);
    seconds(1);
    EXPECT_EQ(weapon.shots, 4) << "four shots a second";
    EXPECT_EQ(weapon.lastHit, "Ahead");
    // Four hits of 7 leave 72, so each shot counted above also did its damage once.
    EXPECT_FLOAT_EQ(aheadHealth.health, 100 - 4 * 7);
    EXPECT_NEAR(impact.transform().position().z, 19.f, 0.01f) << "at the near face";
    // The tracer is stretched along z to the distance of the hit: 19 m from the gun at z 0 to the
    // target's near face.
    EXPECT_NEAR(tracer.transform().localScale().z, 19.f, 0.01f);

    // The aim point to the right: 10 m across at 19 m, in a 60° view of a 16:9 screen.
    const float aimX = (10.f / 19.f) / (std::tan(glm::radians(30.f)) * 16.f / 9.f);
    // About 0.526 / 1.026 = 0.513 of the half screen width, which sends the ray through x 10 at z
    // 19, the middle of the right target's near face.
    w().input().setAction(Action::AimX, aimX);
    seconds(0.5);
    // The door has the same box at the same place as its parent, so either may be reported as hit.
    // In both cases the damage belongs to the handler on the parent.
    EXPECT_TRUE(weapon.lastHit == "Right" || weapon.lastHit == "Door");
    EXPECT_LT(right.get<DamageHandler>().health, 100);

    // On foot a seated weapon keeps quiet, and so does a disabled sight.
    const int shots = weapon.shots;
    gunner.transform().setParent({});
    // At four shots a second, half a second would bring about two more shots if the weapon were
    // still firing.
    seconds(0.5);
    EXPECT_EQ(weapon.shots, shots);
    gunner.transform().setParent(car);
    sight.enabled = false;
    seconds(0.5);
    EXPECT_EQ(weapon.shots, shots);
    // Frozen time: no shot.
    sight.enabled = true;
    w().clock().setTimeScale(0);
    seconds(0.5);
    EXPECT_EQ(weapon.shots, shots);
}

// ---- touches ---------------------------------------------------------------------------------------

TEST_P(RigTest, TouchesWorkTheJoystickTheLookPadAndTheFireButton) {
    GameObject rig = object("Rig");
    auto& touch = rig.add<MobileTouchInput>();
    auto& sight = rig.add<Crosshair>();
    settle();
    // A reference to the world's own touch list, so each assignment to `screen` below replaces the
    // touches that the next frame reads.
    auto& screen = TouchScreen::of(w()).touches;

    // Each touch gives its finger number, its position and movement as fractions of the screen,
    // and its phase. Finger 1 lands on the joystick, 2 on the look pad and 3 on the fire button.
    screen = {Touch{1, {0.2f, 0.2f}, {0, 0}, TouchPhase::Began},
              Touch{2, {0.7f, 0.5f}, {0, 0}, TouchPhase::Began},
              Touch{3, {0.85f, 0.25f}, {0, 0}, TouchPhase::Began}};
    w().frame();
    EXPECT_TRUE(touch.fire);
    EXPECT_TRUE(sight.firing) << "the touch fire button fires the crosshair's gun";
    screen = {Touch{1, {0.325f, 0.2f}, {0.125f, 0}, TouchPhase::Moved},
              Touch{2, {0.75f, 0.4f}, {0.05f, -0.1f}, TouchPhase::Moved}};
    w().frame();
    // The stick measures from where the finger landed: 0.325 - 0.2 = 0.125 gives 0.5, so a quarter
    // of the screen is full tilt.
    EXPECT_FLOAT_EQ(touch.moveX, 0.5f) << "an eighth of the screen is half tilt";
    EXPECT_FLOAT_EQ(touch.moveY, 0.f);
    EXPECT_FLOAT_EQ(touch.lookX, 0.05f);
    EXPECT_FLOAT_EQ(touch.lookY, -0.1f);
    EXPECT_EQ(touch.records, 2);
    // The aim point runs from -1 to 1, so the movement of 0.05 counts double. In the same way -0.1
    // becomes -0.2 vertically.
    EXPECT_FLOAT_EQ(sight.aimX, 0.1f) << "a drag moves the aim point, the screen being 2 across";
    EXPECT_FLOAT_EQ(sight.aimY, -0.2f);
    // Finger 2 is missing from this list without an Ended phase, and the look values must still
    // drop to zero.
    screen = {Touch{1, {0.325f, 0.2f}, {0, 0}, TouchPhase::Ended},
              Touch{3, {0.85f, 0.25f}, {0, 0}, TouchPhase::Ended}};
    w().frame();
    EXPECT_FLOAT_EQ(touch.moveX, 0.f);
    EXPECT_FLOAT_EQ(touch.lookX, 0.f) << "the look pad turns by this frame's movement only";
    EXPECT_FALSE(touch.fire);
    EXPECT_FALSE(sight.firing);
    EXPECT_FLOAT_EQ(sight.aimX, 0.1f) << "the aim point stays where the drag left it";
}

TEST_P(RigTest, MinimapMarkersHideShowAndGoAndTheViewTurnsWithItsTarget) {
    GameObject car = object("Car");
    auto& view = car.add<Minimap>();
    view.range = 100;
    GameObject target = object("Target");
    auto& marker = target.add<MinimapMarker>();
    settle();
    target.transform().setPosition({0, 0, 25});
    // 25 m with a range of 100 gives 0.5, so the range is the full width of the map and its edge,
    // at 1, lies 50 m from the centre.
    EXPECT_EQ(view.project(target.transform().position()), glm::vec2(0, 0.5f)) << "ahead is up the map";
    car.transform().setLocalEulerAngles({0, 90, 0});  // now facing +x: the target is on the left
    EXPECT_NEAR(view.project(target.transform().position()).x, -0.5f, 1e-5f);

    EXPECT_TRUE(marker.shown());
    marker.Hide();
    EXPECT_FALSE(marker.shown());
    marker.Show();
    // Hides the marker through its object, without a call to Hide(), so shown() has to take the
    // object's active state into account.
    target.setActive(false);
    EXPECT_FALSE(marker.shown());
    target.setActive(true);
    marker.Remove();
    w().frame();
    // Remove() takes the component off within a frame and leaves the target object itself in
    // place.
    EXPECT_EQ(target.tryGet<MinimapMarker>(), nullptr);
}

// The backend name becomes the suffix of each test's name, so the names must be distinct and made
// of characters that googletest accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RigTest, ::testing::ValuesIn(physicsBackendNames()),
                         [](const auto& param) { return param.param; });
