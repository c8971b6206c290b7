// Published instances: a service that outlives scenes keeps its first copy and drops later ones; a
// per-scene instance goes with its scene; a new run starts with neither.
#include "engine/runtime/service.h"

#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {

// Outlives a single test, so SetUp empties it.
std::vector<std::string> startLog;  // labels, in start order

struct Radio : Behaviour {
    std::string label;
    int starts = 0, updates = 0;
    void awake() override {
        // The claim fails when another copy already holds the service. Returning at once leaves
        // the label without its suffix, which is how the tests tell the copies apart.
        if (!Service<Radio>::claim(*this)) return;
        label += "+claimed";
    }
    void start() override {
        ++starts;
        startLog.push_back(label);
    }
    void update() override { ++updates; }
};

struct Driver : Behaviour {
    // Published in start, not awake, so a driver can be found only after a frame has run.
    void start() override { Instance<Driver>::publish(*this); }
};

struct ServiceTest : ::testing::Test {
    enginetest::TestWorld tw;
    void SetUp() override {
        startLog.clear();
        tw.registry.add<Radio>("Radio");
        tw.registry.add<Driver>("Driver");
        tw.makeWorld();
    }
    Radio& radio(std::string label, GameObject parent = {}) {
        auto& r = tw.world->objects().createObject("Radio", parent).add<Radio>();
        r.label = std::move(label);
        // Runs awake before returning, and after the label is set, so the claim is already decided
        // when the caller gets the reference.
        tw.world->objects().flushAwake();
        return r;
    }
    bool alive(GameObject o) { return o.alive(); }
};

TEST_F(ServiceTest, TheFirstCopyLivesOnAndLaterOnesGo) {
    Radio& first = radio("first");
    EXPECT_EQ(first.label, "first+claimed");
    EXPECT_EQ(Service<Radio>::instance(), &first);

    Radio& later = radio("later");
    // The handle is taken while the copy still exists. After the frame below the component is gone
    // and only the handle may be asked.
    GameObject laterObject = later.gameObject();
    EXPECT_EQ(later.label, "later") << "a later copy is not published";
    EXPECT_FALSE(later.enabled);
    EXPECT_EQ(Service<Radio>::instance(), &first);
    EXPECT_TRUE(Service<Radio>::is(first));
    EXPECT_FALSE(Service<Radio>::is(later));

    // The later copy gets no callback before it goes at the end of the frame.
    tw.world->frame();
    EXPECT_FALSE(alive(laterObject));
    // Two copies were awakened, but only the first may reach start; the refused one was disabled
    // by its failed claim.
    EXPECT_EQ(startLog, std::vector<std::string>{"first+claimed"});
    EXPECT_EQ(first.starts, 1);
    EXPECT_EQ(first.updates, 1);

    // Scene objects go; the service stays, and is still the one.
    GameObject scenery = tw.world->objects().createObject("Scenery");
    tw.world->objects().destroySceneObjects();
    EXPECT_FALSE(alive(scenery));
    ASSERT_EQ(Service<Radio>::instance(), &first);
    tw.world->frame();
    // One update from each of the two frames: the service went on running instead of being made
    // anew.
    EXPECT_EQ(first.updates, 2);
}

TEST_F(ServiceTest, AServiceBelowARootKeepsItsRoot) {
    GameObject services = tw.world->objects().createObject("Services");
    Radio& r = radio("child", services);
    tw.world->objects().destroySceneObjects();
    // The claim was made by the child, but its root must stay too, since destroying a parent takes
    // its children.
    EXPECT_TRUE(alive(services));
    EXPECT_EQ(Service<Radio>::instance(), &r);

    // A later copy below another root takes only its own object, and does not keep its root.
    GameObject other = tw.world->objects().createObject("Other");
    GameObject keep = tw.world->objects().createObject("Keep", other);
    GameObject copy = radio("copy", other).gameObject();
    tw.world->frame();
    EXPECT_FALSE(alive(copy));
    // Keep is a sibling of the refused copy and shows that only the copy's own object went. Its
    // root goes with the scene just below, because nothing under it holds a service.
    EXPECT_TRUE(alive(keep));
    tw.world->objects().destroySceneObjects();
    EXPECT_FALSE(alive(other));
}

TEST_F(ServiceTest, APerSceneInstanceGoesWithItsScene) {
    EXPECT_EQ(Instance<Driver>::get(), nullptr);
    auto& d1 = tw.world->objects().createObject("GamePlay").add<Driver>();
    tw.world->frame();
    EXPECT_EQ(Instance<Driver>::get(), &d1);

    // The entry must be cleared along with the object, or get() would hand out a pointer to a
    // destroyed driver. The next driver can then publish itself in its own start.
    tw.world->objects().destroySceneObjects();
    EXPECT_EQ(Instance<Driver>::get(), nullptr);
    auto& d2 = tw.world->objects().createObject("GamePlay").add<Driver>();
    tw.world->frame();
    EXPECT_EQ(Instance<Driver>::get(), &d2);
    EXPECT_TRUE(Instance<Driver>::is(d2));
}

TEST_F(ServiceTest, ANewRunStartsWithNone) {
    radio("first");
    tw.world->objects().createObject("GamePlay").add<Driver>();
    tw.world->frame();
    ASSERT_NE(Service<Radio>::instance(), nullptr);
    ASSERT_NE(Instance<Driver>::get(), nullptr);

    // With no world at all both lookups must return null instead of failing.
    tw.world.reset();
    EXPECT_EQ(Service<Radio>::instance(), nullptr) << "no world";
    EXPECT_EQ(Instance<Driver>::get(), nullptr);

    tw.makeWorld();
    EXPECT_EQ(Service<Radio>::instance(), nullptr);
    EXPECT_EQ(Instance<Driver>::get(), nullptr);
    Radio& again = radio("again");
    // The claim succeeds, so nothing of the first run's service still holds the place.
    EXPECT_EQ(again.label, "again+claimed");
    EXPECT_EQ(Service<Radio>::instance(), &again);
}

}  // namespace
