// The physics step: bodies moving, trigger and collision events found per step and dispatched after it,
// and the dispatch surviving callbacks that change the world.
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "test_world.h"

using namespace engine;

namespace {

// Runs a small world frame by frame and compares the strings its probe behaviours record with the
// expected events. The behaviours reach the running test's list through this pointer, which SetUp
// aims at the fixture's vector and TearDown clears. Tests place objects by position or velocity,
// run frames, then read the list, clearing it between phases so that each check covers one phase.
// The hand dispatch and query tests call the physics object directly and flush awake instead of
// running a frame.
std::vector<std::string>* journal = nullptr;

struct Probe : Behaviour {
    std::string label;
    // No test here sets a label, so the expected strings carry object names.
    std::string name() const { return label.empty() ? gameObject().name() : label; }
    void onTriggerEnter(Collider& o) override {
        journal->push_back(name() + " enter " + o.gameObject().name());
    }
    void onTriggerExit(Collider& o) override {
        journal->push_back(name() + " exit " + o.gameObject().name());
    }
    // Reads only the other object from the Collision, so the hand dispatch test can pass one whose
    // second member is null.
    void onCollisionEnter(const Collision& c) override {
        journal->push_back(name() + " hit " + c.gameObject.name());
    }
};

// Destroys the object it meets, or hides its own object, on trigger entry.
struct Wrecker : Behaviour {
    bool hideSelf = false;
    void onTriggerEnter(Collider& o) override {
        // Recorded before the change is made, so the line's place in the list shows which
        // receivers were told before and after it.
        journal->push_back("wrecker meets " + o.gameObject().name());
        if (hideSelf)
            gameObject().setActive(false);
        else
            destroy(o.gameObject());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &events;
        registerBuiltins(tw.registry);
        tw.registry.add<Probe>("Probe");
        tw.registry.add<Wrecker>("Wrecker");
        tw.makeWorld();
        // With the fixed step equal to the frame step, each call of frame() is one physics step,
        // so the tests can count distance in frames.
        w().clock().setFixedDeltaTime(static_cast<float>(w().clock().frameStep()));  // one step a frame
    }
    void TearDown() override { journal = nullptr; }
    World& w() { return *tw.world; }

    // A trigger box of size 2 at the origin, watched by a probe.
    GameObject checkpoint() {
        // Size 2 around the origin makes the box span -1 to 1 on each axis; the positions used by
        // the tests are chosen against those faces.
        GameObject o = w().objects().createObject("Checkpoint");
        o.add<BoxCollider>().isTrigger = true;
        o.get<BoxCollider>().size = glm::vec3(2.f);
        o.add<Probe>();
        return o;
    }
    // A kinematic body with a unit sphere, placed at x.
    GameObject car(std::string name, float x) {
        GameObject o = w().objects().createObject(std::move(name));
        o.transform().setPosition({x, 0.f, 0.f});
        o.add<SphereCollider>();
        // Kinematic keeps the car where a test puts it. Tests that want velocity or gravity to act
        // turn this off afterwards.
        o.add<Rigidbody>().isKinematic = true;
        o.add<Probe>();
        return o;
    }
    void moveTo(GameObject o, float x) {
        // The position is set before the frame runs, so events for the new place have been
        // dispatched by the time this returns.
        o.transform().setPosition({x, 0.f, 0.f});
        w().frame();
    }
    std::vector<std::string> events;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(PhysicsTest, MovingABodyIntoAndOutOfATriggerRaisesEnterAndExitOnBothSidesOnce) {
    checkpoint();
    GameObject police = car("Police", 5.f);
    w().frame();
    EXPECT_TRUE(events.empty());

    // The sphere has radius 0.5, so at 1.4 it reaches 0.9, past the box face at 1. The next two
    // positions still overlap, and the pair must not enter again.
    moveTo(police, 1.4f);  // the sphere's edge reaches into the box
    moveTo(police, 0.f);
    moveTo(police, -0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Police", "Police enter Checkpoint"}));

    events.clear();
    // At -1.6 the sphere spans -2.1 to -1.1 and is clear of the face at -1, so the exit comes here
    // and the move to -9 adds nothing.
    moveTo(police, -1.6f);
    moveTo(police, -9.f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint exit Police", "Police exit Checkpoint"}));
    EXPECT_EQ(w().physics().trackedPairs(), 0u);
}

TEST_F(PhysicsTest, VelocityCarriesANonKinematicBodyThroughATrigger) {
    checkpoint();
    GameObject truck = car("Truck", -3.f);
    auto& rb = truck.get<Rigidbody>();
    rb.isKinematic = false;
    rb.velocity = {6.f, 0.f, 0.f};  // 0.1 per frame
    // Sixty steps of 0.1 go from -3 to 3. The sphere touches the box while its centre is between
    // -1.5 and 1.5, so one run gives both the entry and the exit.
    for (int i = 0; i < 60; ++i) w().frame();
    EXPECT_NEAR(truck.transform().position().x, 3.f, 1e-3f);
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Truck", "Truck enter Checkpoint",
                                                "Checkpoint exit Truck", "Truck exit Checkpoint"}));

    rb.velocity = glm::vec3(0.f);
    rb.useGravity = true;
    // One second of gravity gives a speed of 9.81. The distance fallen, near 4.9, depends on how
    // the steps are summed, so its check below is looser.
    for (int i = 0; i < 60; ++i) w().frame();
    EXPECT_NEAR(rb.velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(truck.transform().position().y, -4.f);

    // The velocity is still about -9.81 and gravity is still on, so an unchanged position shows
    // that neither moves a kinematic body.
    rb.isKinematic = true;
    glm::vec3 at = truck.transform().position();
    w().frame();
    EXPECT_EQ(truck.transform().position(), at) << "a kinematic body is moved by code only";
}

TEST_F(PhysicsTest, NoEventsWithoutARigidbodyOrFromTwoTriggersOfOneBody) {
    checkpoint();
    GameObject prop = w().objects().createObject("Prop");
    prop.add<BoxCollider>();
    prop.add<Probe>();
    // One body with two overlapping trigger children: its parts never pair with each other, and the
    // body's object hears about its children's overlaps too.
    GameObject bus = car("Bus", 0.f);
    for (const char* part : {"Front", "Back"}) {
        // The child has no Rigidbody and no Probe of its own: its collider counts as part of the
        // bus, and its overlaps are recorded under the name Bus.
        GameObject c = w().objects().createObject(part, bus);
        c.add<SphereCollider>().isTrigger = true;
    }
    w().frame();
    // Sorting drops the order but keeps repeated lines, so the number of events is still checked.
    std::sort(events.begin(), events.end());
    // Five pairs give two lines each: the bus sphere, Front and Back with Checkpoint, then Front
    // and Back with Prop. The bus sphere and Prop are both solid, so no trigger event comes from
    // them.
    EXPECT_EQ(events, (std::vector<std::string>{"Bus enter Checkpoint",  // its own sphere
                                                "Bus enter Checkpoint",  // through Front
                                                "Bus enter Checkpoint",  // through Back
                                                "Bus enter Prop", "Bus enter Prop", "Checkpoint enter Back",
                                                "Checkpoint enter Bus", "Checkpoint enter Front",
                                                "Prop enter Back", "Prop enter Front"}))
        << "Checkpoint and Prop have no body: they never pair with each other";
}

TEST_F(PhysicsTest, ADisabledOrHiddenColliderGetsItsExitAndEntersAgainWhenBack) {
    GameObject cp = checkpoint();
    GameObject police = car("Police", 0.f);
    w().frame();
    events.clear();

    // Nothing moves here; switching the collider off is enough to end the overlap, and both
    // objects are still active to hear it.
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
    EXPECT_EQ(events.back(), "Police enter Checkpoint");
}

TEST_F(PhysicsTest, ACallbackThatDestroysTheOtherSideOrHidesItsOwnObject) {
    GameObject cp = checkpoint();
    // Added after the checkpoint's Probe, so the probe's line comes first and the wrecker's
    // second.
    cp.add<Wrecker>();
    car("Thief", 0.f);
    w().frame();
    // Destruction waits for the end of the frame: the thief still hears of its entry in this step.
    EXPECT_EQ(events, (std::vector<std::string>{"Checkpoint enter Thief", "wrecker meets Thief",
                                                "Thief enter Checkpoint"}));
    EXPECT_FALSE(w().objects().findAny("Thief").alive());
    events.clear();
    w().frame();
    EXPECT_TRUE(events.empty()) << "no exit for a destroyed side";
    EXPECT_EQ(w().physics().trackedPairs(), 0u);

    // The first receiver hides the checkpoint: the probe after it on that object hears nothing.
    GameObject gate = w().objects().createObject("Gate");
    gate.add<BoxCollider>().isTrigger = true;
    // The Wrecker goes on before the Probe, the reverse of the checkpoint, so the object is
    // already hidden when the probe's turn comes. Police is still told.
    gate.add<Wrecker>().hideSelf = true;
    gate.add<Probe>();
    car("Police", 10.f);
    gate.transform().setPosition({10.f, 0.f, 0.f});
    w().frame();
    EXPECT_EQ(events, (std::vector<std::string>{"wrecker meets Police", "Police enter Gate"}));
    EXPECT_TRUE(tw.lines.lines().empty());
}

TEST_F(PhysicsTest, CollisionEnterOnceWhileInContactAndAgainAfterSeparating) {
    GameObject wall = w().objects().createObject("Wall");
    // The wall spans -0.5 to 0.5 in x, so the tram at 0 sits inside it from the first frame.
    wall.add<BoxCollider>().size = {1.f, 10.f, 10.f};
    wall.add<Probe>();
    car("Tram", 0.f);
    w().frame();
    EXPECT_TRUE(events.empty()) << "a kinematic body does not collide with static colliders";

    GameObject truck = car("Truck", 3.f);
    truck.get<Rigidbody>().isKinematic = false;
    truck.get<Rigidbody>().velocity = {-30.f, 0.f, 0.f};  // 0.5 per frame
    for (int i = 0; i < 6; ++i) w().frame();  // reaches the wall and the tram at x = 1, then goes on
    std::vector<std::string> hits;
    for (auto& e : events)
        if (e.find(" hit ") != std::string::npos) hits.push_back(e);
    EXPECT_EQ(hits, (std::vector<std::string>{"Wall hit Truck", "Truck hit Wall", "Tram hit Truck",
                                              "Truck hit Tram"}));

    events.clear();
    // Without this the truck would drift on from wherever moveTo puts it. At 20 both contacts end;
    // at 0.9 its sphere reaches 0.4, inside wall and tram, so both hits come again.
    truck.get<Rigidbody>().velocity = glm::vec3(0.f);
    moveTo(truck, 20.f);
    moveTo(truck, 0.9f);
    EXPECT_EQ(events, (std::vector<std::string>{"Wall hit Truck", "Truck hit Wall", "Tram hit Truck",
                                                "Truck hit Tram"}));
}

TEST_F(PhysicsTest, DispatchByHandSkipsInactiveTargetsAndReportsFaults) {
    struct Faulty : Behaviour {
        // GameObject() makes a handle to no object, and using it raises the error that dispatch
        // must catch and log. The behaviour's own object would be gameObject().
        void onTriggerEnter(Collider&) override { GameObject().setActive(true); }
    };
    tw.registry.add<Faulty>("Faulty");
    GameObject cp = checkpoint();
    cp.add<Faulty>();
    GameObject police = car("Police", 50.f);
    // Readies the new objects without a physics step, so the calls below are the only source of
    // events.
    w().objects().flushAwake();

    w().physics().triggerEnter(cp, police.get<SphereCollider>());
    EXPECT_EQ(events, std::vector<std::string>{"Checkpoint enter Police"});
    ASSERT_EQ(tw.lines.lines().size(), 1u);
    // rfind with position 0 matches only at the start: the line must open with object, behaviour
    // and callback, while the error's own wording is left open.
    EXPECT_EQ(tw.lines.lines()[0].text.rfind("Checkpoint: Faulty.onTriggerEnter: ", 0), 0u);

    cp.setActive(false);
    w().physics().triggerExit(cp, police.get<SphereCollider>());
    w().physics().collisionEnter(cp, Collision{police, nullptr, {}});
    // Still the one entry from before: neither the exit nor the collision reached the inactive
    // checkpoint.
    EXPECT_EQ(events.size(), 1u);
    cp.setActive(true);
    w().physics().collisionEnter(cp, Collision{police, nullptr, {}});
    EXPECT_EQ(events.back(), "Checkpoint hit Police");
}

TEST_F(PhysicsTest, QueriesSeeTheCollidersTakingPart) {
    checkpoint();
    car("Police", 4.f);
    w().objects().flushAwake();
    // The query spans 2.4 to 3.6 in x: it meets Police, which starts at 3.5, and misses the box,
    // which ends at 1.
    auto near = w().physics().overlapSphere({3.f, 0.f, 0.f}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject().name(), "Police");
    // Radius 1.6 around 2.5 spans 0.9 to 4.1, enough to reach both colliders.
    EXPECT_EQ(w().physics().overlapSphere({2.5f, 0.f, 0.f}, 1.6f).size(), 2u);
    EXPECT_EQ(w().physics().overlapSphere({2.5f, 0.f, 0.f}, 1.6f, false).size(), 1u) << "triggers left out";

    auto hit = w().physics().linecast({10.f, 0.f, 0.f}, {-10.f, 0.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Police");
    // The line starts at 10 and meets the sphere's near side at 4.5. The checkpoint lies further
    // along the same line, so the nearest hit is the one returned.
    EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
    hit = w().physics().linecast({0.f, 5.f, 0.f}, {0.f, -5.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.f, 1e-4f) << "the top of the checkpoint box";
    EXPECT_FALSE(w().physics().linecast({0.f, 5.f, 0.f}, {0.f, 3.f, 0.f}));
}
