// The sight query: players (layer 30) within range whose aim point, 1 unit above their origin, the line
// from the searcher reaches without meeting anything else first.
#include "game/missions/look_player.h"

#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/physics/collider.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/registry.h"
#include "game_world.h"

namespace {

struct Sight : ::testing::Test, gametest::GameWorld {
    game::LookPlayer* look = nullptr;

    void SetUp() override {
        makeWorld(".");
        look = &world->objects().addComponent<game::LookPlayer>(world->objects().createObject("Sentry"));
    }
    engine::GameObject player(const char* name, glm::vec3 at, int layer = 30) {
        engine::GameObject o = world->objects().createObject(name);
        o.setLayer(layer);
        o.transform().setPosition(at);
        world->objects().addComponent<engine::SphereCollider>(o);
        return o;
    }
    engine::GameObject wall(glm::vec3 at, glm::vec3 size) {
        engine::GameObject o = world->objects().createObject("Wall");
        o.transform().setPosition(at);
        world->objects().addComponent<engine::BoxCollider>(o).size = size;
        return o;
    }
    std::string seen() {
        world->objects().flushAwake();
        auto t = look->ScanForLocalPlayer();
        return t ? t->gameObject().name() : "nothing";
    }
};

TEST_F(Sight, NothingWithinRange) {
    EXPECT_EQ(seen(), "nothing");
    player("Far", {0, 0, 10.6f});  // the sphere's edge is beyond the 10-unit range
    EXPECT_EQ(seen(), "nothing");
    player("Other layer", {0, 0, 3}, 0);
    EXPECT_EQ(seen(), "nothing");
}

TEST_F(Sight, APlayerBehindAWallIsSkippedForOneInClearSight) {
    player("Behind the wall", {0, 0, 5});
    wall({0, 0, 2.5f}, {4, 4, 0.2f});
    player("In the open", {8, 0, 3});
    EXPECT_EQ(seen(), "In the open");
}

TEST_F(Sight, TheFirstInClearSightWinsEvenIfAnotherIsCloser) {
    player("First", {0, 0, 8});
    player("Closer", {0, 0, -3});
    EXPECT_EQ(seen(), "First");
}

TEST_F(Sight, AnotherPlayerInTheWayIsStillAHitOnSomethingElse) {
    player("Hidden", {0, 0, 8});
    player("Blocking", {0, 0.5f, 4});  // meets the line before it reaches "Hidden"'s aim point
    // "Hidden" joined first, so it is tried first: the line meets "Blocking", and "Blocking" itself is
    // then seen.
    EXPECT_EQ(seen(), "Blocking");
}

}  // namespace
