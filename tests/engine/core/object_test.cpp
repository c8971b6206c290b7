// Objects, handles, the name index and transforms.
#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {

struct Marker final : Component {};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.registry.add<Marker>("Marker");
        tw.makeWorld();
    }
    World& w() { return *tw.world; }
    enginetest::TestWorld tw;
};

// Compares each axis on its own, with room for float rounding in the matrix and quaternion work.
void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST_F(ObjectTest, HandlesGoStaleWhenTheirObjectIsDestroyedAndSlotsAreReused) {
    GameObject a = w().objects().createObject("A");
    Marker& m = a.add<Marker>();
    // A handle to a component goes stale together with the object that holds it.
    Handle<Marker> hm(m);
    EXPECT_TRUE(a.alive());
    EXPECT_TRUE(hm.alive());

    w().objects().destroy(a);
    EXPECT_TRUE(a.alive()) << "destroy is queued to the end of the frame";
    w().frame();
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(hm.alive());
    EXPECT_THROW(a.name(), MissingObject);
    EXPECT_THROW(hm.get(), MissingObject);

    GameObject b = w().objects().createObject("B");  // reuses A's slot
    // Makes sure the slot really was reused; otherwise the next check would pass without testing
    // the generation.
    EXPECT_EQ(b.id().index, a.id().index);
    EXPECT_FALSE(a.alive()) << "a new generation must not revive the old handle";
    EXPECT_THROW(GameObject{}.setActive(true), MissingObject);
}

TEST_F(ObjectTest, HandlesFromAnEarlierWorldAreStale) {
    GameObject a = w().objects().createObject("A");
    // Replaces the world. A was the first object of the old one and B is the first of the new one,
    // so the two may well share a slot, and the old handle must still not resolve to B.
    tw.makeWorld();
    w().objects().createObject("B");
    EXPECT_FALSE(a.alive());
}

TEST_F(ObjectTest, FindSeesOnlyActiveObjectsInCreationOrder) {
    GameObject root = w().objects().createObject("Root");
    GameObject first = w().objects().createObject("Dup", root);
    GameObject second = w().objects().createObject("Dup");
    // Two objects share the name, and the one created first wins.
    EXPECT_EQ(w().objects().find("Dup"), first);

    // Deactivating the root leaves the child's own flag on; only activeInHierarchy, which takes
    // the parents into account, turns false.
    root.setActive(false);
    EXPECT_FALSE(first.activeInHierarchy());
    EXPECT_TRUE(first.activeSelf());
    EXPECT_EQ(w().objects().find("Dup"), second) << "an inactive parent hides its children";
    EXPECT_EQ(w().objects().findAny("Dup"), first);

    second.setActive(false);
    EXPECT_TRUE(w().objects().find("Dup").empty());

    // Renamed while hidden by its parent, so the name index has to follow names of inactive
    // objects too. Dup then finds nothing, as the only object still called that is inactive.
    first.setName("Other");
    root.setActive(true);
    EXPECT_EQ(w().objects().find("Other"), first);
    EXPECT_TRUE(w().objects().find("Dup").empty());
}

TEST_F(ObjectTest, TagsAreFoundAmongActiveObjects) {
    GameObject a = w().objects().createObject("A");
    GameObject b = w().objects().createObject("B");
    a.setTag("MissionCollider");
    b.setTag("MissionCollider");
    b.setActive(false);
    EXPECT_EQ(w().objects().findWithTag("MissionCollider"), a);
    EXPECT_EQ(w().objects().findAllWithTag("MissionCollider").size(), 1u);
    EXPECT_TRUE(a.compareTag("MissionCollider"));
    GameObject c = w().objects().createObject("C");
    EXPECT_TRUE(c.compareTag("Untagged"));
    // The default tag is found too, in creation order, active objects only.
    GameObject d = w().objects().createObject("D");
    // a gets the default tag back after c and d were made, yet is listed first: the order is that
    // of creation, not of tagging.
    a.setTag("Untagged");
    EXPECT_EQ(w().objects().findAllWithTag("Untagged"), (std::vector<GameObject>{a, c, d}));
    EXPECT_EQ(w().objects().findWithTag("Untagged"), a);
    EXPECT_TRUE(w().objects().findWithTag("MissionCollider").empty()) << "b is inactive, a was retagged";
}

TEST_F(ObjectTest, DestroyingAParentTakesItsChildren) {
    GameObject p = w().objects().createObject("P");
    GameObject c = w().objects().createObject("C", p);
    // Only the parent is queued; the child goes with it at the end of the frame, which leaves the
    // store empty.
    w().objects().destroy(p);
    w().frame();
    EXPECT_FALSE(c.alive());
    EXPECT_TRUE(w().objects().findAny("C").empty());
    EXPECT_EQ(w().objects().objectCount(), 0u);
}

TEST_F(ObjectTest, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
    GameObject car = w().objects().createObject("Car");
    car.transform().setLocalPosition({10, 0, 5});
    car.transform().setLocalEulerAngles({0, 90, 0});
    car.transform().setLocalScale({2, 2, 2});

    GameObject gun = w().objects().createObject("Gun");
    gun.transform().setLocalPosition({12, 1, 5});
    // Keeps the world pose by default, so the local pose is worked out anew. The world offset from
    // the car is (2, 1, 0); undoing the 90 degree yaw gives (0, 1, 2), and dividing by the scale
    // of 2 gives (0, 0.5, 1).
    gun.transform().setParent(car);
    expectNear(gun.transform().position(), {12, 1, 5});
    EXPECT_EQ(gun.parent(), car);
    // The car's local +z points along world +x; its scale halves the offset.
    expectNear(gun.transform().localPosition(), {0, 0.5f, 1});
    expectNear(gun.transform().localScale(), {0.5f, 0.5f, 0.5f});

    GameObject officer = w().objects().createObject("Officer");
    // With false no local pose is worked out from the world pose, so the values set next are
    // relative to the car.
    officer.transform().setParent(car, false);
    officer.transform().setLocalPosition({-0.517f, 0.841f, -1.1f});
    expectNear(officer.transform().localPosition(), {-0.517f, 0.841f, -1.1f});
    expectNear(officer.transform().position(),
               car.transform().localToWorld() * glm::vec4(-0.517f, 0.841f, -1.1f, 1));

    // An empty handle as parent detaches the object, again keeping its world pose.
    gun.transform().setParent({});
    expectNear(gun.transform().position(), {12, 1, 5});
    EXPECT_TRUE(gun.parent().empty());
    // The officer is a child of the car, so this would make the car its own ancestor; it is
    // refused with a throw.
    EXPECT_THROW(car.transform().setParent(officer), MissingObject) << "no cycles";
}

TEST(Rotation, EulerAnglesRoundTripInDegrees) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 273, 0}, {-0.21f, 0, 0.078f}, {30, 45, 60}, {350, 10, 200}};
    for (glm::vec3 e : cases) {
        glm::quat q = quatFromEuler(e);
        // The rotations are compared, not the angles, because different angles can describe one
        // rotation: -0.21 and 359.79 degrees are the same turn.
        EXPECT_LT(angleBetween(quatFromEuler(eulerFromQuat(q)), q), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    glm::vec3 yaw = eulerFromQuat(quatFromEuler({0, -87, 0}));
    // Angles come back in the positive range: -87 + 360 = 273.
    EXPECT_NEAR(yaw.y, 273.f, 1e-3f);
    // Yaw is outermost: rotating +90 about y turns forward (+z) to +x.
    glm::vec3 f = quatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.f, 1e-5f);
    EXPECT_NEAR(f.z, 0.f, 1e-5f);
}

TEST_F(ObjectTest, ComponentsAreFoundByTypeAndMissingOnesThrow) {
    GameObject a = w().objects().createObject("A");
    EXPECT_EQ(a.tryGet<Marker>(), nullptr);
    // tryGet reports a missing component as null, while get throws.
    EXPECT_THROW(a.get<Marker>(), MissingObject);
    Marker& m = a.add<Marker>();
    EXPECT_EQ(&a.get<Marker>(), &m);
    // Destroys the component alone. Its object lives on, and the reference m must not be used once
    // the frame has run.
    w().objects().destroy(m);
    w().frame();
    EXPECT_TRUE(a.alive());
    EXPECT_EQ(a.tryGet<Marker>(), nullptr);
}
