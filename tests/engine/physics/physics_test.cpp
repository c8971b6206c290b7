// The physics contract that every backend must keep: bodies moving, trigger and collision events found
// per step and dispatched after it, the dispatch surviving callbacks that change the world, layers and
// queries. Each case runs once per backend this build has.
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "engine/kits/builtin.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_settings.h"
#include "engine/scene/contract.h"
#include "test_world.h"

using namespace engine;

namespace {

// Behaviours made through add<> have no way to reach the fixture, so they write through this
// global. SetUp points it at the fixture's events and TearDown clears it; the callbacks
// dereference it unchecked, so a Probe or Wrecker may only hear an event between the two.
std::vector<std::string>* journal = nullptr;

struct Probe : Behaviour {
    std::string label;
    // The receiver's name as it appears in the journal; an empty label falls back to the object's
    // own name.
    std::string name() const { return label.empty() ? gameObject().name() : label; }
    void onTriggerEnter(Collider& o) override {
        // The receiver comes first and the other side second, so "Checkpoint enter Police" was
        // heard by the checkpoint's probe about the police car.
        journal->push_back(name() + " enter " + o.gameObject().name());
    }
    void onTriggerExit(Collider& o) override {
        journal->push_back(name() + " exit " + o.gameObject().name());
    }
    void onCollisionEnter(const Collision& c) override {
        journal->push_back(name() + " hit " + c.gameObject.name());
        // Stored on entry only. A later exit leaves it alone, so a test can step past the impact
        // and still read how the contact began.
        last = c;
    }
    void onCollisionExit(const Collision& c) override {
        journal->push_back(name() + " leaves " + c.gameObject.name());
    }
    Collision last;
};

// Destroys the object it meets, or hides its own object, on trigger entry.
struct Wrecker : Behaviour {
    // False destroys the object met, which waits for the end of the frame; true deactivates the
    // wrecker's own object at once, in the middle of the dispatch.
    bool hideSelf = false;
    void onTriggerEnter(Collider& o) override {
        // Written before acting, so the journal shows the call even when the action silences the
        // receivers that follow.
        journal->push_back("wrecker meets " + o.gameObject().name());
        if (hideSelf)
            gameObject().setActive(false);
        else
            destroy(o.gameObject());
    }
};

// Filters by substring and keeps the order. Callers that pass " hit " with its spaces match the
// verb alone; a bare word would also match inside an object's name.
std::vector<std::string> only(const std::vector<std::string>& events, std::string_view word) {
    std::vector<std::string> out;
    for (auto& e : events)
        if (e.find(word) != std::string::npos) out.push_back(e);
    return out;
}

// Fixture run once per backend name, which is the test parameter. Events gather in the events
// vector through the journal pointer, while tw holds the registry, log and preferences that
// outlive any single world, so a test can call makeWorld again to start afresh without registering
// types twice.
class PhysicsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        journal = &events;
        registerBuiltins(tw.registry);
        tw.registry.add<Probe>("Probe");
        tw.registry.add<Wrecker>("Wrecker");
        makeWorld(nullptr);
    }
    void TearDown() override { journal = nullptr; }
    // Replaces the world and puts it on the backend under test, whatever the settings name. Object
    // handles from the previous world must not be used after this call.
    void makeWorld(const AppSettings* settings) {
        // Dropping the old world first matters: make_unique would otherwise build the new one
        // while the old is still alive on the same registry, log and preferences.
        tw.world.reset();
        tw.world = std::make_unique<World>(
            WorldServices{tw.registry, tw.log, tw.prefs, PATROL_TEST_DIR "/fixture/content", settings});
        w().physics().useBackend(makePhysicsBackend(GetParam()));
        // With one step a frame, frame counts turn into exact times: 60 frames are one second, and
        // 6 m/s moves a body 0.1 m a frame. Most expected numbers in the tests rest on this.
        w().clock().setFixedDeltaTime(static_cast<float>(w().clock().frameStep()));  // one step a frame
    }
    World& w() { return *tw.world; }

    // A trigger box of size 2 at the origin, watched by a probe.
    GameObject checkpoint() {
        GameObject o = w().objects().createObject("Checkpoint");
        o.add<BoxCollider>().isTrigger = true;
        // With its centre at the origin the box spans -1 to 1 on each axis, so a car of radius 0.5
        // on the x axis overlaps it while its x lies between -1.5 and 1.5. It has no Rigidbody, so
        // it pairs only with something that has one.
        o.get<BoxCollider>().size = glm::vec3(2.f);
        o.add<Probe>();
        return o;
    }
    // A kinematic body with a unit sphere, placed at x.
    GameObject car(std::string name, float x) {
        GameObject o = w().objects().createObject(std::move(name));
        o.transform().setPosition({x, 0.f, 0.f});
        o.add<SphereCollider>();
        o.add<Rigidbody>().isKinematic = true;
        o.add<Probe>();
        return o;
    }
    // A dynamic body without gravity: `car` made to move by its velocity.
    GameObject truck(std::string name, float x, float vx) {
        // Builds on car and then makes it dynamic. Gravity is not touched here; tests that want
        // the body to fall set useGravity themselves.
        GameObject o = car(std::move(name), x);
        auto& rb = o.get<Rigidbody>();
        rb.isKinematic = false;
        rb.velocity = {vx, 0.f, 0.f};
        return o;
    }
    GameObject wall(std::string name, glm::vec3 size) {
        // A solid box without a body, hence static; the probe lets it report its side of a
        // collision.
        GameObject o = w().objects().createObject(std::move(name));
        o.add<BoxCollider>().size = size;
        o.add<Probe>();
        return o;
    }
    void moveTo(GameObject o, float x) {
        // The position is set before the frame, so that frame's step already works with the new
        // place.
        o.transform().setPosition({x, 0.f, 0.f});
        w().frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w().frame();
    }
    std::vector<std::string> events;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_P(PhysicsTest, MovingABodyIntoAndOutOfATriggerRaisesEnterAndExitOnBothSidesOnce) {
    checkpoint();
    // At x = 5 the car is well clear of the box, so the first frame must stay silent.
    GameObject police = car("Police", 5.f);
    w().frame();
    EXPECT_TRUE(events.empty());

    moveTo(police, 1.4f);  // the sphere's edge reaches into the box
    // Two more moves inside the box: the overlap goes on, so the expected list still holds a
    // single entry for either side. The comparison fixes the order too, the checkpoint's side
    // before the car's.
    moveTo(police, 0.f);
    moveTo(police, -0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Police", "Police enter Checkpoint"}));

    events.clear();
    // The sphere now ends at x = -1.1, just past the box's face at -1. The second move, further
    // out, must add no second exit.
    moveTo(police, -1.6f);
    moveTo(police, -9.f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint exit Police", "Police exit Checkpoint"}));
    // Beyond the events, the bookkeeping has to let go of the pair; a leftover here would mean
    // pairs pile up as bodies pass through.
    EXPECT_EQ(PhysicsInternal::of(w().physics()).trackedPairs(), 0u);
}

TEST_P(PhysicsTest, VelocityCarriesANonKinematicBodyThroughATrigger) {
    checkpoint();
    GameObject truck = car("Truck", -3.f);
    auto& rb = truck.get<Rigidbody>();
    rb.isKinematic = false;
    rb.velocity = {6.f, 0.f, 0.f};  // 0.1 per frame
    frames(60);
    // From -3, 60 frames of 0.1 m give 3. On the way the truck passes the whole overlap range from
    // -1.5 to 1.5, hence both the entry and the exit.
    EXPECT_NEAR(truck.transform().position().x, 3.f, 1e-3f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Truck", "Truck enter Checkpoint",
                                                "Checkpoint exit Truck", "Truck exit Checkpoint"}));

    // Zeroed so that the next second measures gravity alone: 9.81 m/s² for one second gives -9.81
    // m/s.
    rb.velocity = glm::vec3(0.f);
    rb.useGravity = true;
    frames(60);
    EXPECT_NEAR(rb.velocity.y, -9.81f, 1e-3f);
    // The fall is about 4.9 m, a little more or less depending on how the steps are summed, so the
    // bound is loose where the one on velocity is tight.
    EXPECT_LT(truck.transform().position().y, -4.f);

    // The body still carries its falling speed when it turns kinematic, yet its position must stay
    // exactly equal, not just near.
    rb.isKinematic = true;
    glm::vec3 at = truck.transform().position();
    w().frame();
    EXPECT_EQ(truck.transform().position(), at) << "a kinematic body is moved by code only";
}

TEST_P(PhysicsTest, CodeTeleportsADynamicBodyAndSetsItsVelocities) {
    GameObject truck = car("Truck", 0.f);
    auto& rb = truck.get<Rigidbody>();
    rb.isKinematic = false;
    rb.velocity = {0.f, 0.f, 6.f};
    frames(10);
    // 6 m/s along z for 10 frames of 1/60 s is 1 m.
    EXPECT_NEAR(truck.transform().position().z, 1.f, 1e-3f);

    truck.transform().setPosition({50.f, 2.f, 0.f});  // the body jumps and keeps its velocity
    w().frame();
    EXPECT_NEAR(truck.transform().position().x, 50.f, 1e-4f);
    // The teleport put z back to 0 and the kept velocity added one frame's 0.1 m. A body that
    // ignored the jump would be at 1.1, one that lost its velocity at 0.
    EXPECT_NEAR(truck.transform().position().z, 0.1f, 1e-3f);

    rb.velocity = glm::vec3(0.f);
    // Any angular drag would slow the spin, and after a second it would fall short of the half
    // turn checked below.
    rb.angularDrag = 0.f;
    rb.angularVelocity = {0.f, glm::pi<float>(), 0.f};  // half a turn a second
    frames(60);
    EXPECT_NEAR(
        angleBetween(truck.transform().rotation(), glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0))), 0.f,
        0.5f);
    // Still the 0.1 from before: with no linear velocity, spinning must not shift the body.
    EXPECT_NEAR(truck.transform().position().z, 0.1f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity.y, glm::pi<float>(), 1e-3f);
}

// A dynamic body left to rest (and, on a backend that has it, fall asleep), then one thing of it
// changed by code: the next steps must hand it over. An upright capsule 4 m long, no gravity; rays
// from 10 m up, straight down.
TEST_P(PhysicsTest, ADynamicBodyAtRestFollowsWhatCodeChangesAfterwards) {
    // Height of the first thing under x, or nothing when the ray misses. It asks raycastAsStepped,
    // because the query tests show that plain raycast finds colliders no step has run over yet,
    // and here the point is what the steps took in.
    auto topAt = [&](float x) -> std::optional<float> {
        auto hit = w().physics().raycastAsStepped({x, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f);
        return hit ? std::optional<float>(hit->point.y) : std::nullopt;
    };
    // The label goes into the failure trace, apply runs once the body has rested, and check runs
    // ten frames after that.
    struct Case {
        const char* change;
        std::function<void(GameObject)> apply;
        std::function<void(GameObject)> check;
    };
    // A quarter turn about z lays the upright capsule along x, so a ray at x = 1, which missed
    // before, meets its side at the radius of 0.5.
    const glm::quat lying = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0.f, 0.f, 1.f));
    const std::vector<Case> cases = {
        {"nothing", [](GameObject) {},
         [&](GameObject) {
             // Half of the 4 m height. A miss becomes -1, which fails the comparison instead of
             // dereferencing an empty result; the ray at x = 1 passes beside the capsule.
             EXPECT_NEAR(topAt(0.f).value_or(-1.f), 2.f, 1e-3f);
             EXPECT_FALSE(topAt(1.f));
         }},
        {"moved",
         [](GameObject o) {
             o.transform().setPosition({10.f, 0.f, 0.f});
         },
         [&](GameObject) {
             EXPECT_NEAR(topAt(10.f).value_or(-1.f), 2.f, 1e-3f);
             // Checks the old place as well, so a shape left behind at the origin would be
             // noticed.
             EXPECT_FALSE(topAt(0.f));
         }},
        {"turned", [&](GameObject o) { o.transform().setRotation(lying); },
         [&](GameObject) { EXPECT_NEAR(topAt(1.f).value_or(-1.f), 0.5f, 1e-3f); }},
        {"longer", [](GameObject o) { o.get<CapsuleCollider>().height = 8.f; },
         [&](GameObject) { EXPECT_NEAR(topAt(0.f).value_or(-1.f), 4.f, 1e-3f); }},
        {"scaled",
         [](GameObject o) {
             // Doubling y makes the 4 m capsule 8 m tall, the same top at 4 as in the case that
             // changes the height itself.
             o.transform().setLocalScale({1.f, 2.f, 1.f});
         },
         [&](GameObject) { EXPECT_NEAR(topAt(0.f).value_or(-1.f), 4.f, 1e-3f); }},
        {"pushed",
         [](GameObject o) {
             // Ten frames at 2 m/s cover about 0.33 m; a body that stayed asleep would remain at 0
             // and miss the 0.1 bound.
             o.get<Rigidbody>().velocity = {2.f, 0.f, 0.f};
         },
         [&](GameObject o) { EXPECT_GT(o.transform().position().x, 0.1f); }},
        {"spun",
         [](GameObject o) {
             // 2 rad/s over ten frames turns the body by about a third of a radian.
             o.get<Rigidbody>().angularVelocity = {0.f, 0.f, 2.f};
         },
         [&](GameObject o) {
             EXPECT_GT(angleBetween(o.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)), 0.1f);
         }},
        {"made kinematic",
         [](GameObject o) {
             auto& rb = o.get<Rigidbody>();
             rb.isKinematic = true;
             // A velocity set along with the switch to kinematic must not carry the body off, even
             // though the same value moves it in the pushed case.
             rb.velocity = {2.f, 0.f, 0.f};
         },
         [&](GameObject o) { EXPECT_NEAR(o.transform().position().x, 0.f, 1e-5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh world per case, so the change made by one case cannot wake or shift the body of
        // the next.
        makeWorld(nullptr);
        GameObject body = w().objects().createObject("Body");
        body.add<CapsuleCollider>().height = 4.f;
        auto& rb = body.add<Rigidbody>();
        rb.useGravity = false;
        // No gravity and no angular drag leave nothing but the applied change to act on the body.
        rb.angularDrag = 0.f;
        frames(180);  // past the three seconds a backend may wait before a body at rest sleeps
        c.apply(body);
        frames(10);
        c.check(body);
    }
}

// A stall (a frame of two seconds) is not caught up on: that frame's physics covers at most a quarter
// of a second, the clock keeps its whole time, and the next frames step as usual.
TEST_P(PhysicsTest, AStallIsNotCaughtUpOnButTheClockKeepsItsTime) {
    car("Parked", 0.f);
    int steps = 0;
    // A step hook runs once per physics step, which makes it a counter of the steps a frame really
    // took.
    const size_t hook = w().physics().addStepHook([&](float) { ++steps; });
    const double step = w().clock().fixedDeltaTime();
    const double before = w().clock().time();
    w().frame(2.0);
    // A quarter of a second in steps of 1/60 s is 15. Subtracting the tiny amount keeps a quotient
    // a hair above a whole number from being rounded up to one step too many.
    EXPECT_EQ(steps, int(std::ceil(World::kMaxPhysicsTime / step - 1e-9)));
    EXPECT_NEAR(w().clock().time() - before, 2.0, 1e-9);
    // The count starts over, so any time still owed from the stall would show as more than 60
    // steps in the next 60 frames.
    steps = 0;
    frames(60);
    EXPECT_EQ(steps, 60) << "one step a frame again, nothing owed";
    // The hook captures a local by reference, while the world lives on in the fixture; it has to
    // go before the test returns.
    w().physics().removeStepHook(hook);
}

TEST_P(PhysicsTest, StepHooksApplyForcesForOneStepAtATime) {
    // Dynamic but standing still, so whatever speed it has at the end came from the force.
    GameObject sled = truck("Sled", 0.f, 0.f);
    GameObject parked = car("Parked", 20.f);
    int steps = 0;
    const size_t hook = w().physics().addStepHook([&](float dt) {
        EXPECT_FLOAT_EQ(dt, w().clock().fixedDeltaTime());
        ++steps;
        w().physics().addForce(sled.get<Rigidbody>(), {2.f, 0.f, 0.f});  // 2 m/s² on a body of 1 kg
        // Fifty times the sled's push, on a kinematic body: its position is later compared for
        // exact equality with where it began.
        w().physics().addForce(parked.get<Rigidbody>(), {100.f, 0.f, 0.f});
    });
    frames(60);
    EXPECT_EQ(steps, 60);
    // 2 m/s² for one second gives 2 m/s and about 1 m of travel. Adding speed before position in
    // each of 60 steps gives 1.017 m, which the 0.03 tolerance on the position allows for.
    EXPECT_NEAR(sled.get<Rigidbody>().velocity.x, 2.f, 1e-3f);
    EXPECT_NEAR(sled.transform().position().x, 1.f, 0.03f);
    EXPECT_EQ(parked.transform().position().x, 20.f) << "a kinematic body takes no force";
    w().physics().removeStepHook(hook);
    // With the hook gone the speed must hold at 2. A force that outlived its step would go on
    // accelerating the sled during these 30 frames.
    frames(30);
    EXPECT_EQ(steps, 60);
    EXPECT_NEAR(sled.get<Rigidbody>().velocity.x, 2.f, 1e-3f) << "each force lasts one step";
}

TEST_P(PhysicsTest, FrozenAxesDragAndGravityOff) {
    struct Case {
        const char* what;
        void (*setUp)(Rigidbody&);
        // Displacement, not position: 2 m/s over a second is 2 m, and half of 9.81 is 4.905 m of
        // fall. Freezing an axis or switching gravity off zeroes just its own part.
        glm::vec3 expected;  // after one second
    };
    const Case cases[] = {
        {"free", [](Rigidbody&) {}, {2.f, -4.905f, 0.f}},
        {"y frozen", [](Rigidbody& rb) { rb.freezePositionY = true; }, {2.f, 0.f, 0.f}},
        {"x frozen", [](Rigidbody& rb) { rb.freezePositionX = true; }, {0.f, -4.905f, 0.f}},
        {"gravity off", [](Rigidbody& rb) { rb.useGravity = false; }, {2.f, 0.f, 0.f}},
    };
    float x = 0.f;
    std::vector<GameObject> bodies;
    for (const Case& c : cases) {
        GameObject o = truck(c.what, x, 2.f);
        // Gravity goes on before the case's setUp, since one of the cases switches it off again.
        o.get<Rigidbody>().useGravity = true;
        c.setUp(o.get<Rigidbody>());
        bodies.push_back(o);
        // Bodies stand 100 m apart, far beyond the few metres they travel, so none touches
        // another.
        x += 100.f;
    }
    GameObject slowed = truck("dragged", 1000.f, 2.f);
    slowed.get<Rigidbody>().drag = 1.f;
    frames(60);
    x = 0.f;
    // x advances with the index to rebuild each body's starting place, which has to match the
    // spacing used when they were created.
    for (size_t i = 0; i < bodies.size(); ++i, x += 100.f) {
        glm::vec3 moved = bodies[i].transform().position() - glm::vec3(x, 0.f, 0.f);
        EXPECT_NEAR(moved.x, cases[i].expected.x, 0.01f) << cases[i].what;
        EXPECT_NEAR(moved.y, cases[i].expected.y, 0.1f) << cases[i].what;
    }
    const float v = slowed.get<Rigidbody>().velocity.x;
    // Exact exponential decay from 2 m/s would give about 0.74; the band from 0.5 to 1 leaves room
    // for backends that apply drag per step in their own way.
    EXPECT_GT(v, 0.5f);
    EXPECT_LT(v, 1.f) << "drag 1 slows a body to about a third to a half in one second";
}

TEST_P(PhysicsTest, NoEventsWithoutARigidbodyOrFromTwoTriggersOfOneBody) {
    checkpoint();
    // Solid and without a body. The bus's own sphere is solid and kinematic, so it makes no event
    // with Prop, while the two trigger children do.
    GameObject prop = w().objects().createObject("Prop");
    prop.add<BoxCollider>();
    prop.add<Probe>();
    // One body with two overlapping trigger children: its parts never pair with each other, and the
    // body's object hears about its children's overlaps too.
    GameObject bus = car("Bus", 0.f);
    for (const char* part : {"Front", "Back"}) {
        GameObject c = w().objects().createObject(part, bus);
        // The parts carry no probe: whatever is heard of their overlaps is written by the bus, the
        // checkpoint or the prop.
        c.add<SphereCollider>().isTrigger = true;
    }
    w().frame();
    // Many pairs begin in the same step and their order is not the point here, so both lists are
    // compared sorted. A new expected line must be put in its sorted place.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"Bus enter Checkpoint",  // its own sphere
                                                "Bus enter Checkpoint",  // through Front
                                                "Bus enter Checkpoint",  // through Back
                                                "Bus enter Prop", "Bus enter Prop", "Checkpoint enter Back",
                                                "Checkpoint enter Bus", "Checkpoint enter Front",
                                                "Prop enter Back", "Prop enter Front"}))
        << "Checkpoint and Prop have no body: they never pair with each other";
}

TEST_P(PhysicsTest, CompoundBodyMovesItsChildrenAndCapsulesTakePart) {
    checkpoint();
    // A tram: a body whose only shapes are two capsules on children, 3 m to either side along z.
    GameObject tram = truck("Tram", -6.f, 6.f);
    // Without its own sphere the tram takes part through the capsules of its children alone.
    tram.get<SphereCollider>().enabled = false;
    for (float z : {-3.f, 3.f}) {
        GameObject part = w().objects().createObject(z < 0 ? "Rear" : "Nose", tram);
        part.transform().setLocalPosition({0.f, 0.f, z});
        auto& cap = part.add<CapsuleCollider>();
        cap.isTrigger = true;
        // A height of 3 along x puts the tips 1.5 m to either side of the part. With the tram at x
        // = -2 they reach -0.5, inside the box's x range, while z = ±3 with a radius of 0.5 keeps
        // them clear of it.
        cap.direction = 0;  // lying along x
        cap.height = 3.f;
        cap.radius = 0.5f;
    }
    frames(40);  // the tram's x runs -6 → -2: its capsules' tips reach x = -0.5, beside the box
    EXPECT_TRUE(events.empty());
    // One second at 6 m/s takes the rear capsule from z = -3 through the box to z = 3, while the
    // nose goes from 3 to 9 and never comes near.
    tram.get<Rigidbody>().velocity = {0.f, 0.f, 6.f};  // now sideways: the rear capsule comes in
    frames(60);
    GameObject rear = tram.child("Rear");
    EXPECT_NEAR(rear.transform().position().z, 3.f, 0.01f) << "the child rides with its body";
    // The checkpoint hears which child collider came in, while on the tram's side the object with
    // the body hears it for the child. Exits are filtered out because the rear capsule has also
    // left by now.
    EXPECT_EQ(only(events, "enter"),
              (std::vector<std::string>{"Checkpoint enter Rear", "Tram enter Checkpoint"}));
}

TEST_P(PhysicsTest, ADisabledOrHiddenColliderGetsItsExitAndEntersAgainWhenBack) {
    GameObject cp = checkpoint();
    GameObject police = car("Police", 0.f);
    w().frame();
    // The first entry is only the starting point; it is cleared so that the next list holds
    // nothing but the exits.
    events.clear();

    // Nothing moves here: switching the collider off is enough to end the pair, and both objects
    // are still active to hear it.
    cp.get<BoxCollider>().enabled = false;
    w().frame();
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint exit Police", "Police exit Checkpoint"}));
    cp.get<BoxCollider>().enabled = true;
    w().frame();
    events.clear();

    police.setActive(false);
    w().frame();
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint exit Police"}))
        << "an inactive object's behaviours hear nothing";
    police.setActive(true);
    w().frame();
    // Only the last line is looked at. The car's side is told after the checkpoint's, so this
    // shows that the reactivated car hears events again.
    EXPECT_EQ(events.back(), "Police enter Checkpoint");
}

TEST_P(PhysicsTest, ACallbackThatDestroysTheOtherSideOrHidesItsOwnObject) {
    GameObject cp = checkpoint();
    // Added after the probe that checkpoint() put there, so the probe writes its line before the
    // wrecker acts.
    cp.add<Wrecker>();
    car("Thief", 0.f);
    w().frame();
    // Destruction waits for the end of the frame: the thief still hears of its entry in this step.
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Thief", "wrecker meets Thief",
                                                "Thief enter Checkpoint"}));
    // The destruction asked for in the callback has been carried out by the time the frame
    // returns.
    EXPECT_FALSE(w().objects().findAny("Thief").alive());
    events.clear();
    w().frame();
    EXPECT_TRUE(events.empty()) << "no exit for a destroyed side";
    // The pair of a destroyed object must leave the bookkeeping even though nobody is told of its
    // end.
    EXPECT_EQ(PhysicsInternal::of(w().physics()).trackedPairs(), 0u);

    // The first receiver hides the checkpoint: the probe after it on that object hears nothing.
    GameObject gate = w().objects().createObject("Gate");
    gate.add<BoxCollider>().isTrigger = true;
    // Here the wrecker comes before the probe, the reverse of the checkpoint above; that order is
    // what lets the hiding silence the probe.
    gate.add<Wrecker>().hideSelf = true;
    gate.add<Probe>();
    car("Police", 10.f);
    gate.transform().setPosition({10.f, 0.f, 0.f});
    w().frame();
    // Hiding the gate stops delivery to the gate only. Police is still active and hears of the
    // entry that had already been found.
    EXPECT_EQ(events, (std::vector<std::string>{"wrecker meets Police", "Police enter Gate"}));
    // No log line at all: destroying or hiding in the middle of a dispatch must not count as a
    // fault.
    EXPECT_TRUE(tw.lines.lines().empty());
}

TEST_P(PhysicsTest, CollisionEnterOnceWhileInContactAndAgainAfterSeparating) {
    wall("Wall", {1.f, 10.f, 10.f});
    car("Tram", 0.f);
    // Wall and tram overlap at the origin from the start, so silence here comes from the rule for
    // kinematic against static, not from distance.
    w().frame();
    EXPECT_TRUE(events.empty()) << "a kinematic body does not collide with static colliders";

    // The local variable hides the fixture's method of that name, hence this->.
    GameObject truck = this->truck("Truck", 3.f, -30.f);  // 0.5 per frame
    frames(6);                                            // reaches the wall and the tram at x = 1
    // Wall and tram both end at x = 0.5, so a sphere of radius 0.5 touches them at x = 1, four
    // frames from 3. The remaining frames must not repeat the hits; lines about leaving are
    // filtered out.
    EXPECT_EQ(only(events, " hit "), (std::vector<std::string>{"Wall hit Truck", "Truck hit Wall",
                                                               "Tram hit Truck", "Truck hit Tram"}));

    events.clear();
    // Without this the truck would keep its -30 m/s and go on travelling after it has been put
    // down at 20.
    truck.get<Rigidbody>().velocity = glm::vec3(0.f);
    moveTo(truck, 20.f);
    EXPECT_EQ(events, (std::vector<std::string>{"Wall leaves Truck", "Truck leaves Wall", "Tram leaves Truck",
                                                "Truck leaves Tram"}));
    events.clear();
    // At 0.9 the sphere reaches 0.1 m into both, a contact made by placement rather than by speed,
    // which has to count as a new entry.
    moveTo(truck, 0.9f);
    EXPECT_EQ(events, (std::vector<std::string>{"Wall hit Truck", "Truck hit Wall", "Tram hit Truck",
                                                "Truck hit Tram"}));
}

TEST_P(PhysicsTest, ACollisionReportsTheOtherColliderThePointTheNormalAndTheRelativeVelocity) {
    GameObject w1 = wall("Wall", {1.f, 10.f, 10.f});
    // The gap to the face is 0.05 m and a frame covers 0.1 m, so the truck arrives within the
    // three frames.
    GameObject truck = this->truck("Truck", 1.05f, -6.f);  // into the wall's face at x = 0.5
    frames(3);
    const Collision& seen = truck.get<Probe>().last;
    // An assertion, since the values below mean nothing if the probe never recorded the wall.
    ASSERT_EQ(seen.gameObject, w1);
    // Each side is given its own velocity less the other's: -6 - 0 for the truck, and 0 - (-6) = 6
    // for the wall below. The normal flips in the same way, pointing at whoever receives the
    // report.
    EXPECT_NEAR(seen.relativeVelocity.x, -6.f, 0.01f);
    EXPECT_NEAR(seen.normal.x, 1.f, 1e-3f) << "from the wall towards the truck";
    // The tolerance is wide because the sphere may already be some way into the wall when a
    // backend reports its contact point.
    EXPECT_NEAR(seen.point.x, 0.5f, 0.06f);
    const Collision& felt = w1.get<Probe>().last;
    EXPECT_EQ(felt.gameObject, truck);
    EXPECT_NEAR(felt.relativeVelocity.x, 6.f, 0.01f);
    EXPECT_NEAR(felt.normal.x, -1.f, 1e-3f);
}

TEST_P(PhysicsTest, LayersThatDoNotCollideNeverPairAndQueriesFilterThem) {
    GameObject cp = checkpoint();
    cp.setLayer(3);
    GameObject police = car("Police", 0.f);
    police.setLayer(4);
    // Switched off before the first frame, so the overlapping pair never begins and there is no
    // exit to expect either.
    w().physics().setLayerCollision(3, 4, false);
    w().frame();
    EXPECT_TRUE(events.empty());
    // The mask holds one bit per layer, so 1u << 4 asks for layer 4 alone; the checkpoint on layer
    // 3 covers the same point and is not counted.
    EXPECT_EQ(w().physics().overlapSphere({0.f, 0.f, 0.f}, 0.1f, true, 1u << 4).size(), 1u);
    auto hit = w().physics().linecast({0.f, 5.f, 0.f}, {0.f, -5.f, 0.f}, true, 1u << 4);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject(), police) << "the checkpoint around it is on a layer left out";
    // What a body's own rays look at: every layer it meets but its own.
    EXPECT_EQ(w().physics().layersMetBy(3), ~0u & ~(1u << 3) & ~(1u << 4));
    EXPECT_EQ(w().physics().layersMetBy(4), ~0u & ~(1u << 3) & ~(1u << 4));
    // 35 modulo 32 is 3, so the answer equals that for layer 3.
    EXPECT_EQ(w().physics().layersMetBy(35), ~0u & ~(1u << 3) & ~(1u << 4)) << "layer numbers wrap at 32";
    // Layer 0 has no pair switched off, so only its own bit is missing.
    EXPECT_EQ(w().physics().layersMetBy(0), ~0u & ~1u);

    w().physics().setLayerCollision(3, 4, true);
    w().frame();
    // Allowing the layers again is enough: neither object moved, yet the pair begins and both
    // sides hear it.
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    police.setLayer(5);  // a layer change moves the body onto it
    // The arguments are the other way round from the call for 3 and 4, and the ban holds all the
    // same.
    w().physics().setLayerCollision(5, 3, false);
    w().frame();
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint exit Police", "Police exit Checkpoint"}));
}

TEST_P(PhysicsTest, SettingsNameTheLayersAndThePairsThatNeverCollide) {
    AppSettings settings;
    // A name's place in the list is its layer number, from 0: "triggers" is 3, and a name that is
    // not in the list gives -1.
    settings.setList("physics.layers", {"Default", "traffic", "player", "triggers"});
    // The second entry names a layer that does not exist. It is logged and skipped, while the
    // first still takes effect.
    settings.setList("physics.ignore", {"traffic/triggers", "nothing/player"});
    makeWorld(&settings);
    EXPECT_EQ(w().physics().layerNamed("triggers"), 3);
    EXPECT_EQ(w().physics().layerNamed("bullets"), -1);
    EXPECT_FALSE(w().physics().layersCollide(1, 3));
    EXPECT_TRUE(w().physics().layersCollide(2, 3));
    EXPECT_TRUE(
        tw.logged("settings.json: physics.ignore: \"nothing/player\" is not two layer names of "
                  "physics.layers joined by /; ignored"));

    // The backend is the content's choice; a name no build has is reported and the default stays.
    for (const char* name : {"bullet", "nothing"}) {
        settings.set("physics.backend", name);
        tw.world.reset();
        // Built directly rather than through makeWorld, which would put the test's own backend in
        // place of the one the settings choose.
        tw.world = std::make_unique<World>(
            WorldServices{tw.registry, tw.log, tw.prefs, PATROL_TEST_DIR "/fixture/content", &settings});
        EXPECT_EQ(w().physics().backend().name(),
                  name == std::string("bullet") ? "bullet" : defaultPhysicsBackend());
    }
    EXPECT_TRUE(tw.logged("settings.json: physics.backend: no backend named \"nothing\"; running on \"" +
                          defaultPhysicsBackend() + "\""));
    // The settings are a local variable and the world was given a pointer to them; the fixture
    // would otherwise keep the world past their end.
    tw.world.reset();  // before the settings go
}

TEST_P(PhysicsTest, DispatchByHandSkipsInactiveTargetsAndReportsFaults) {
    struct Faulty : Behaviour {
        // A default-made GameObject refers to no object, so using it raises a fault inside the
        // callback for the dispatch to catch and log.
        void onTriggerEnter(Collider&) override { GameObject().setActive(true); }
    };
    tw.registry.add<Faulty>("Faulty");
    GameObject cp = checkpoint();
    cp.add<Faulty>();
    GameObject police = car("Police", 50.f);
    // Wakes the behaviours without running a frame. No step finds any pairs, so the only events
    // are those sent by hand below.
    w().objects().flushAwake();

    w().physics().triggerEnter(cp, police.get<SphereCollider>());
    // The probe was added before Faulty and has its line; the fault that follows becomes one log
    // line naming the object, the behaviour and the method.
    EXPECT_EQ(events, std::vector<std::string>{"Checkpoint enter Police"});
    ASSERT_EQ(tw.lines.lines().size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this is a prefix test; the
    // rest of the message is left open.
    EXPECT_EQ(tw.lines.lines()[0].text.rfind("Checkpoint: Faulty.onTriggerEnter: ", 0), 0u);

    cp.setActive(false);
    w().physics().triggerExit(cp, police.get<SphereCollider>());
    w().physics().collisionEnter(cp, Collision{police, nullptr, {}});
    // Still just the first entry: neither the exit nor the collision reached the inactive
    // checkpoint.
    EXPECT_EQ(events.size(), 1u);
    cp.setActive(true);
    w().physics().collisionEnter(cp, Collision{police, nullptr, {}});
    EXPECT_EQ(events.back(), "Checkpoint hit Police");
}

TEST_P(PhysicsTest, QueriesSeeTheCollidersTakingPart) {
    checkpoint();
    car("Police", 4.f);
    w().objects().flushAwake();
    // This sphere spans x from 2.4 to 3.6 and so reaches the car, which starts at 3.5, but not the
    // box, which ends at 1.
    auto near = w().physics().overlapSphere({3.f, 0.f, 0.f}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject().name(), "Police");
    // Now from 0.9 to 4.1, which takes in both the box and the car.
    EXPECT_EQ(w().physics().overlapSphere({2.5f, 0.f, 0.f}, 1.6f).size(), 2u);
    EXPECT_EQ(w().physics().overlapSphere({2.5f, 0.f, 0.f}, 1.6f, false).size(), 1u) << "triggers left out";

    auto hit = w().physics().linecast({10.f, 0.f, 0.f}, {-10.f, 0.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Police");
    // From x = 10 to the car's near side at 4.5.
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, 1.f, 1e-3f);
    hit = w().physics().linecast({0.f, 5.f, 0.f}, {0.f, -5.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.f, 1e-3f) << "the top of the checkpoint box";
    EXPECT_NEAR(hit->normal.y, 1.f, 1e-3f);
    // The segment stops at y = 3, short of the box's top at 1: a linecast ends at its second
    // point.
    EXPECT_FALSE(w().physics().linecast({0.f, 5.f, 0.f}, {0.f, 3.f, 0.f}));
    EXPECT_FALSE(w().physics().linecast({0.f, 5.f, 0.f}, {0.f, -5.f, 0.f}, false)) << "triggers left out";

    // The direction has length 2, yet the distance below is 9.5 m, from y = 10 to the sphere's top
    // at 0.5; the length of the direction must not scale the result.
    auto ray = w().physics().raycast({4.f, 10.f, 0.f}, {0.f, -2.f, 0.f}, 20.f);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->distance, 9.5f, 1e-3f);
    EXPECT_FALSE(w().physics().raycast({4.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 9.f));
}

// A sphere swept along a line stops where it first touches, passes what it starts inside and what
// stands beside its way.
TEST_P(PhysicsTest, ASphereCastStopsWhereItTouchesAndPassesWhatItStartsIn) {
    checkpoint();
    car("Police", 4.f);
    w().objects().flushAwake();
    auto hit = w().physics().sphereCast({10.f, 0.f, 0.f}, 0.5f, {-1.f, 0.f, 0.f}, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Police");
    // The car's centre at 4 plus both radii of 0.5 puts the stopped centre at x = 5, five metres
    // from the start. The contact point lies on the car's surface, at 4.5.
    EXPECT_NEAR(hit->distance, 5.f, 0.02f) << "the centre stops a radius short of the car";
    EXPECT_NEAR(hit->normal.x, 1.f, 0.02f);
    EXPECT_NEAR(hit->point.x, 4.5f, 0.02f);
    EXPECT_FALSE(w().physics().sphereCast({10.f, 0.f, 0.f}, 0.5f, {-1.f, 0.f, 0.f}, 4.9f)) << "too short";
    // At z = 1.2 the centres pass further apart than the two radii together, 1.0; at 0.9 below
    // they touch. Triggers are left out because the checkpoint reaches z = 1 and would stop the
    // 1.2 sweep.
    EXPECT_FALSE(w().physics().sphereCast({10.f, 0.f, 1.2f}, 0.5f, {-1.f, 0.f, 0.f}, 20.f, false))
        << "beside its way";
    EXPECT_TRUE(w().physics().sphereCast({10.f, 0.f, 0.9f}, 0.5f, {-1.f, 0.f, 0.f}, 20.f, false))
        << "grazing";
    // Starting inside the car, it meets only the checkpoint beyond it, and with triggers left out nothing.
    hit = w().physics().sphereCast({4.f, 0.f, 0.f}, 0.5f, {-1.f, 0.f, 0.f}, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_NE(hit->collider->gameObject().name(), "Police");
    EXPECT_FALSE(w().physics().sphereCast({4.f, 0.f, 0.f}, 0.5f, {-1.f, 0.f, 0.f}, 20.f, false));
}

TEST_P(PhysicsTest, LevelGeometryFromPrimitiveMeshesAndBadShapesLeftOut) {
    GameObject ground = w().objects().createObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    // A cube mesh of side 1 scaled to 100 by 1 by 100 and centred at y = -0.5, so its top lies at
    // y = 0.
    ground.transform().setLocalScale({100.f, 1.f, 100.f});
    ground.add<MeshCollider>().mesh = "cube";
    GameObject ramp = w().objects().createObject("Ramp");
    ramp.transform().setPosition({20.f, 0.5f, 0.f});
    ramp.add<MeshCollider>().mesh = "ramp";
    GameObject broken = w().objects().createObject("Broken");
    // One zero side is enough to keep the collider out; the log line checked at the end tells the
    // user why.
    broken.add<BoxCollider>().size = {0.f, 1.f, 1.f};
    w().objects().flushAwake();

    auto hit = w().physics().raycast({5.f, 10.f, 3.f}, {0.f, -1.f, 0.f}, 50.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject(), ground);
    EXPECT_NEAR(hit->point.y, 0.f, 1e-3f);
    // The ground lies under the ramp as well, so this also checks that the nearer of the two is
    // returned.
    hit = w().physics().raycast({20.f, 10.f, 0.4f}, {0.f, -1.f, 0.f}, 50.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject(), ramp);
    EXPECT_FALSE(w().physics().raycast({0.f, 10.f, 0.f}, {0.f, 1.f, 0.f}, 50.f));

    // A body sinking into the ground touches it.
    GameObject box = truck("Crate", 5.f, 0.f);
    // Placed with its lower edge at -0.1, already inside the ground, and moving further down. Only
    // the crate carries a probe, so one line is expected.
    box.transform().setPosition({5.f, 0.4f, 5.f});
    box.get<Rigidbody>().velocity = {0.f, -6.f, 0.f};
    frames(2);
    EXPECT_EQ(only(events, " hit "), (std::vector<std::string>{"Crate hit Ground"}));
    EXPECT_TRUE(tw.logged(
        "Broken: BoxCollider: its size is zero, negative or not finite; it takes no part in physics"));
}

TEST_P(PhysicsTest, LevelGeometryAtRestFollowsWhatCodeChangesAfterwards) {
    // A block of 2 m under a town root, left for some steps; then code changes one thing, and the next
    // step must hand it over. Rays from 10 m up, straight down, not seeing triggers nor layer 5.
    struct Ray {
        float x;
        // The block's half height is 1, so each expected top is 1 changed by the case: a centre
        // raised by 1 gives 2, a size of 6 gives 3, the town raised by 3 gives 4.
        std::optional<float> top;  // where the ray meets the block; none: it misses
    };
    struct Case {
        const char* change;
        std::function<void(GameObject town, GameObject block)> apply;
        std::vector<Ray> rays;
    };
    const std::vector<Case> cases = {
        {"nothing", [](GameObject, GameObject) {}, {{0.f, 1.f}, {10.f, std::nullopt}}},
        {"block moved",
         [](GameObject, GameObject b) {
             b.transform().setLocalPosition({10.f, 0.f, 0.f});
         },
         {{10.f, 1.f}, {0.f, std::nullopt}}},
        {"town moved",
         [](GameObject t, GameObject) {
             t.transform().setPosition({0.f, 3.f, 0.f});
         },
         {{0.f, 4.f}}},
        {"town scaled",
         [](GameObject t, GameObject) {
             // Scaling the parent has to reach the child's collider: the half height of 1 becomes
             // 2.
             t.transform().setLocalScale({1.f, 2.f, 1.f});
         },
         {{0.f, 2.f}}},
        {"size",
         [](GameObject, GameObject b) {
             b.get<BoxCollider>().size = {2.f, 6.f, 2.f};
         },
         {{0.f, 3.f}}},
        {"center",
         [](GameObject, GameObject b) {
             b.get<BoxCollider>().center = {0.f, 1.f, 0.f};
         },
         {{0.f, 2.f}}},
        {"layer", [](GameObject, GameObject b) { b.setLayer(5); }, {{0.f, std::nullopt}}},
        {"trigger",
         [](GameObject, GameObject b) { b.get<BoxCollider>().isTrigger = true; },
         {{0.f, std::nullopt}}},
        {"disabled",
         [](GameObject, GameObject b) { b.get<BoxCollider>().enabled = false; },
         {{0.f, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        makeWorld(nullptr);
        GameObject town = w().objects().createObject("Town");
        GameObject block = w().objects().createObject("Block", town);
        block.add<BoxCollider>().size = glm::vec3(2.f);
        // Lets the block be taken in and left unchanged for some steps, so the change that follows
        // is made to geometry already at rest.
        frames(5);
        c.apply(town, block);
        // A single frame: the change must show in the very next step, with no others to catch up
        // in.
        frames(1);
        for (const Ray& r : c.rays) {
            auto hit =
                w().physics().raycastAsStepped({r.x, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, false, ~(1u << 5));
            // Asserts that hit and miss agree before either optional is read; a case that expects
            // a miss ends its check here.
            ASSERT_EQ(hit.has_value(), r.top.has_value()) << "ray at x " << r.x;
            if (hit) {
                EXPECT_NEAR(hit->point.y, *r.top, 1e-3f) << "ray at x " << r.x;
            }
        }
    }
}

TEST_P(PhysicsTest, ABodyThatGoesNonFiniteIsLoggedAndFrozen) {
    GameObject truck = this->truck("Runaway", 0.f, 1.f);
    frames(6);
    // The last good position, taken just before the bad value is written; the body must be found
    // exactly here afterwards.
    const glm::vec3 at = truck.transform().position();
    truck.get<Rigidbody>().velocity = {std::numeric_limits<float>::infinity(), 0.f, 0.f};
    frames(3);
    EXPECT_EQ(truck.transform().position(), at);
    // Freezing also clears the velocity, so the infinite value does not stay on the component for
    // later steps.
    EXPECT_EQ(truck.get<Rigidbody>().velocity, glm::vec3(0.f));
    EXPECT_TRUE(tw.logged("Runaway: Rigidbody: its velocity is not finite; the body is frozen where it was"));
    GameObject other = this->truck("Other", 10.f, 6.f);
    frames(10);
    // Ten frames at 6 m/s add 1 m to the starting 10, so one bad body has not stopped the stepping
    // of another.
    EXPECT_NEAR(other.transform().position().x, 11.f, 1e-3f) << "the step goes on for the others";
}

// Runs each PhysicsTest case once per name in this build's list. The name also becomes the test's
// suffix, where GoogleTest takes only letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Backends, PhysicsTest, ::testing::ValuesIn(physicsBackendNames()),
                         [](const auto& param) { return param.param; });

// What `patrol check` says of bodies and colliders that cannot work: the object, the component's field
// and what to write. Good values say nothing.
TEST(PhysicsValues, TheCheckNamesTheObjectAndTheFieldOfEachBadValue) {
    enginetest::TestWorld tw;
    registerBuiltins(tw.registry);
    World& w = tw.makeWorld();
    ObjectStore& s = w.objects();
    struct Case {
        // Serves both as the name of the object created and as the key its lines are found by
        // later, so it must be unique among the cases.
        const char* object;
        std::function<void(GameObject)> make;
        const char* expected;  // the start of the line after "scene.json: "; null: no line
    };
    const Case cases[] = {
        {"FlatBox",
         [](GameObject o) {
             o.add<BoxCollider>().size = {2.f, 0.f, 1.f};
         },
         "FlatBox: BoxCollider.size: every side must be above 0 (it is [2, 0, 1])"},
        {"NegativeBall", [](GameObject o) { o.add<SphereCollider>().radius = -1.f; },
         "NegativeBall: SphereCollider.radius: the radius must be above 0 (it is -1)"},
        {"ShortPill", [](GameObject o) { o.add<CapsuleCollider>().height = 0.f; },
         "ShortPill: CapsuleCollider.height: the height must be above 0 (it is 0)"},
        {"OddMesh", [](GameObject o) { o.add<MeshCollider>().mesh = "cone"; },
         "OddMesh: MeshCollider.mesh: no primitive mesh is named \"cone\""},
        {"Squashed",
         [](GameObject o) {
             // The box's size itself is fine here; a flat scale makes the shape just as unusable,
             // and it is reported under the same field.
             o.transform().setLocalScale({1.f, 0.f, 1.f});
             o.add<BoxCollider>();
         },
         "Squashed: BoxCollider.size: the object's scale (or a parent's) has a zero axis"},
        {"Massless", [](GameObject o) { o.add<Rigidbody>().mass = 0.f; },
         "Massless: Rigidbody.mass: a dynamic body needs a mass above 0 (it is 0)"},
        {"FlatWheel", [](GameObject o) { o.add<WheelCollider>().radius = 0.f; },
         "FlatWheel: WheelCollider.radius: must be above 0"},
        {"ParkedMassless",
         [](GameObject o) {
             auto& rb = o.add<Rigidbody>();
             rb.mass = 0.f;
             // A mass of 0 is a mistake only on a dynamic body, so this one must raise no line.
             rb.isKinematic = true;
         },
         nullptr},
        {"Fine",
         [](GameObject o) {
             o.add<BoxCollider>();
             o.add<Rigidbody>();
         },
         nullptr},
    };
    // All the objects go into one world that is checked once, with no frame run: the check reads
    // the values as they were written.
    for (const Case& c : cases) c.make(s.createObject(c.object));
    const auto breaks = checkWorld(s, "scene.json");
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const auto& b : breaks)
            if (b.object == c.object) lines.push_back(b.text());
        if (!c.expected) {
            EXPECT_TRUE(lines.empty()) << c.object << ": " << (lines.empty() ? "" : lines[0]);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.object;
        // Compares the beginning only, so an expected text may stop early, as the wheel's does,
        // which leaves out the value found.
        EXPECT_EQ(lines[0].rfind(std::string("scene.json: ") + c.expected, 0), 0u) << lines[0];
    }
}
