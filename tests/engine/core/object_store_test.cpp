// What a backend relies on: component hooks and observers, queries by kind, cached world matrices with
// their pose version, and empty handles that say what was looked up.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "test_world.h"

using namespace engine;

namespace {

// Hooks have no way to reach the fixture, so they write through this pointer unchecked. It is set
// only between SetUp and TearDown; no hook may journal outside that span.
std::vector<std::string>* journal = nullptr;

struct Lamp : Component {
    std::string label = "?";
    void awake() override { journal->push_back(label + ".awake"); }
    void onEnable() override { journal->push_back(label + ".onEnable"); }
    void onDisable() override { journal->push_back(label + ".onDisable"); }
    void onDestroy() override { journal->push_back(label + ".onDestroy"); }
};
// Derived from Lamp, so that a query or observer for the base kind can be told from one for the
// derived kind.
struct RedLamp : Lamp {};
struct Other : Component {};

// Writes every notice it gets, as a backend would register and unregister.
struct Backend : ComponentObserver {
    void joined(Component& c) override { note("joined", c); }
    void enabled(Component& c) override { note("enabled", c); }
    void disabled(Component& c) override { note("disabled", c); }
    void left(Component& c) override { note("left", c); }
    void note(const char* what, Component& c) {
        // The cast is unchecked, so this backend may be registered only for Lamp or kinds derived
        // from it.
        journal->push_back(std::string("backend.") + what + " " + static_cast<Lamp&>(c).label);
    }
};

class ObjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the world exists, so the journal is ready for the first hook.
        journal = &log;
        tw.registry.add<Lamp>("Lamp");
        tw.registry.add<RedLamp>("RedLamp");
        tw.registry.add<Other>("Other");
        tw.makeWorld();
    }
    void TearDown() override {
        // Runs after each test, including those that never registered the backend, so unobserve
        // has to accept an observer it does not know.
        store().unobserve(backend);
        journal = nullptr;
    }
    ObjectStore& store() { return tw.world->objects(); }
    template <class T = Lamp>
    T& lamp(const std::string& label, GameObject parent = {}) {
        GameObject o = store().createObject(label, parent);
        T& l = o.add<T>();
        // The label is set after add, which is early enough because awake waits for a flush; a
        // hook run inside add would journal "?".
        l.label = label;
        return l;
    }
    // Returns the notices so far and leaves the log empty, so each expectation covers only what
    // happened since the last take().
    std::vector<std::string> take() { return std::exchange(log, {}); }

    // Members are destroyed in reverse order, so the world in tw goes first, while the backend and
    // the log still exist.
    std::vector<std::string> log;
    Backend backend;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(ObjectStoreTest, HooksFollowEnabledFlagActivityAndDestruction) {
    store().observe<Lamp>(backend);
    Lamp& a = lamp("a");
    EXPECT_TRUE(take().empty()) << "nothing before the creation flush";
    store().flushAwake();
    EXPECT_EQ(take(),
              (std::vector<std::string>{"a.awake", "backend.joined a", "a.onEnable", "backend.enabled a"}));
    EXPECT_TRUE(a.live());

    // Assigning the flag notifies at once, with no flush, and the component's own hook runs before
    // the observer hears of it.
    a.enabled = false;
    a.enabled = false;  // no change, no notice
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onDisable", "backend.disabled a"}));
    // Already disabled, so deactivating the object sends nothing. A component is live only while
    // its flag is on and its object is active.
    a.gameObject().setActive(false);
    a.enabled = true;  // still inactive: not live
    EXPECT_TRUE(take().empty());
    a.gameObject().setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onEnable", "backend.enabled a"}));

    store().destroy(a.gameObject());
    EXPECT_TRUE(take().empty()) << "destroys wait for the end of the frame";
    // A live component is first disabled and then destroyed. The backend's left comes last, when
    // the component can still be read: note() takes its label.
    store().flushDestroys();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.onDisable", "backend.disabled a", "a.onDestroy",
                                                "backend.left a"}));
}

TEST_F(ObjectStoreTest, ParentActivityReachesChildrenAndObserversSeeOnlyTheirKind) {
    // Only RedLamp is observed, so the plain parent lamp journals its own hooks without any
    // backend line.
    store().observe<RedLamp>(backend);
    Lamp& parent = lamp("parent");
    auto& child = lamp<RedLamp>("child", parent.gameObject());
    store().createObject("x").add<Other>();
    store().flushAwake();
    // Drops the creation notices, which are not under test here.
    take();
    parent.gameObject().setActive(false);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"parent.onDisable", "child.onDisable", "backend.disabled child"}));
    // A component added to an inactive object joins only when the object is first active.
    auto& late = store().createObject("late", parent.gameObject()).add<RedLamp>();
    late.label = "late";
    // The flush passes over late because its parent is inactive; even awake is held back.
    store().flushAwake();
    EXPECT_TRUE(take().empty());
    parent.gameObject().setActive(true);
    // No second flush is needed: activating the parent wakes late by itself. Components that were
    // awake before are enabled first, parent before child, and the newcomer then gets its full
    // awake, joined and enabled sequence.
    EXPECT_EQ(take(), (std::vector<std::string>{"parent.onEnable", "child.onEnable", "backend.enabled child",
                                                "late.awake", "backend.joined late", "late.onEnable",
                                                "backend.enabled late"}));
    EXPECT_TRUE(child.live());
}

TEST_F(ObjectStoreTest, QueriesByKindInCreationOrderWithoutTheDead) {
    Lamp& a = lamp("a");
    store().createObject("o").add<Other>();
    auto& r = lamp<RedLamp>("r");
    Lamp& b = lamp("b");
    // r sits between a and b, so the result is not grouped by kind, and Other is left out.
    EXPECT_EQ(store().all<Lamp>(), (std::vector<Lamp*>{&a, &r, &b}))
        << "derived kinds count, in creation order";
    EXPECT_EQ(store().all<RedLamp>(), (std::vector<RedLamp*>{&r}));
    store().destroy(a.gameObject());
    store().flushDestroys();
    EXPECT_EQ(store().all<Lamp>(), (std::vector<Lamp*>{&r, &b}));
}

TEST_F(ObjectStoreTest, WorldMatricesAreCachedUntilThePoseOrAParentMoves) {
    GameObject root = store().createObject("root");
    GameObject child = store().createObject("child", root);
    GameObject other = store().createObject("other");
    child.transform().setLocalPosition({1, 0, 0});
    root.transform().setLocalPosition({0, 2, 0});
    // Taken after both moves, so any later difference comes from the steps below. Versions are
    // compared only for being equal or not, never for their size.
    const uint32_t rootSeen = root.transform().poseVersion(), childSeen = child.transform().poseVersion();
    const uint32_t otherSeen = other.transform().poseVersion();
    EXPECT_EQ(child.transform().position(), glm::vec3(1, 2, 0));
    EXPECT_EQ(child.transform().poseVersion(), childSeen) << "reading does not count as moving";

    root.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_NE(root.transform().poseVersion(), rootSeen);
    EXPECT_NE(child.transform().poseVersion(), childSeen) << "a parent's move reaches its children";
    EXPECT_EQ(other.transform().poseVersion(), otherSeen);
    // Turning 90 degrees about y takes +x to -z, so the child's local (1, 0, 0) becomes (0, 0,
    // -1); adding the root's (0, 2, 0) gives (0, 2, -1).
    glm::vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 0.f, 1e-5f);
    EXPECT_NEAR(p.y, 2.f, 1e-5f);
    EXPECT_NEAR(p.z, -1.f, 1e-5f);

    // Re-parenting moves the world pose of a child that keeps its local pose.
    const uint32_t beforeReparent = child.transform().poseVersion();
    // false keeps the local pose. The new parent stands at the origin unrotated, so the world
    // position becomes the local (1, 0, 0).
    child.transform().setParent(other, false);
    EXPECT_NE(child.transform().poseVersion(), beforeReparent);
    EXPECT_EQ(child.transform().position(), glm::vec3(1, 0, 0));
}

// A component uses the modules of the store that added it, not whichever store is newest: a world made
// while another lives leaves the first world's components with their own world.
TEST_F(ObjectStoreTest, AComponentBelongsToTheStoreThatAddedItAndToThatStoresWorld) {
    Lamp& first = lamp("First");
    World& older = *tw.world;
    const Lamp alone;
    EXPECT_EQ(alone.store(), nullptr) << "made on its own, it belongs to no store";
    // Shares the registry, log and preferences with the older world, and is destroyed at the end
    // of this test, before TearDown uses the older one.
    World newer(WorldServices{tw.registry, tw.log, tw.prefs, ""});
    // Without this the checks on first would prove little: they matter because the current world
    // is no longer the one first belongs to.
    ASSERT_EQ(&World::current(), &newer);
    EXPECT_EQ(first.store(), &older.objects());
    EXPECT_EQ(&World::of(first), &older);
    // Added through the newer store by name, since lamp() always uses the fixture's world.
    Lamp& second = newer.objects().addComponent<Lamp>(newer.objects().createObject("Second"));
    EXPECT_EQ(second.store(), &newer.objects());
    EXPECT_EQ(&World::of(second), &newer);
}

TEST_F(ObjectStoreTest, AnEmptyHandleFromALookupSaysWhatWasAskedFor) {
    struct Case {
        GameObject handle;
        std::string fault;
    };
    const Case cases[] = {
        {store().find("CameraLevel3"), "no active object named \"CameraLevel3\""},
        {store().findWithTag("MissionCollider"), "no active object tagged \"MissionCollider\""},
        {GameObject{}, "empty object handle"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.handle.empty());
        EXPECT_FALSE(c.handle.alive());
        // The note about the lookup plays no part in comparison.
        EXPECT_EQ(c.handle, GameObject{}) << "every empty handle equals every other";
        // A plain EXPECT_THROW would not show the message, so the fault is caught and its text
        // compared.
        try {
            c.handle.setActive(true);
            ADD_FAILURE() << "no fault for " << c.fault;
        } catch (const MissingObject& e) {
            EXPECT_EQ(std::string(e.what()), c.fault);
        }
    }
    // An inactive object is not found either, and the note names it the same way.
    GameObject hidden = store().createObject("Hidden");
    hidden.setActive(false);
    // find itself returns an empty handle; it is the use of that handle, here name(), that throws.
    EXPECT_THROW(store().find("Hidden").name(), MissingObject);
    EXPECT_EQ(store().findAny("Hidden"), hidden);
}
