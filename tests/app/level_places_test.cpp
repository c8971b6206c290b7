// `patrol check` on the places of the levels: a small gameplay scene with one level, each case moving one
// thing where a player cannot get to it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"
#include "harness/check.h"
#include "tests/fixture/fixture_behaviours.h"

namespace {

namespace fs = std::filesystem;

// The check knows the game's behaviours by name only: stand-ins with the names and the field it reads.
struct DriveStartStandIn final : engine::Behaviour {
    // The scene text fills this through the key "vehicle" given to describe(), so that string must
    // stay the same as the key the car test writes, "vehicle": "#suv".
    engine::GameObject vehicle;
    static void describe(engine::Describe<DriveStartStandIn>& d) {
        d.ref("vehicle", &DriveStartStandIn::vehicle);
    }
};
// Has no fields, because here only the presence of a component under a given name counts. One type
// can therefore serve all three names it is registered under.
struct RuleStandIn final : engine::Behaviour {
    static void describe(engine::Describe<RuleStandIn>&) {}
};

// A gameplay scene: ground, a building, a parked bus, level 1 with its checkpoint and its way there, level 2
// with its own and a wall where level 1's checkpoint stands (only one level is shown at a time).
std::string scene(const std::string& collider1, const std::string& route, const std::string& extra = "") {
    // The pieces are pasted one after another into Level1's children with nothing between them, so
    // a piece that follows another must bring its own leading comma. The ground is 1 thick and
    // centred at y -0.5, so its top is y 0, and it reaches 200 from the origin in x and z. The
    // building covers x and z from 45 to 55 and y from 0 to 16.
    return R"({ "scene": "Gameplay", "objects": [
  { "name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [ { "type": "BoxCollider" } ] },
  { "name": "Town", "children": [
    { "name": "Building", "position": [50, 8, 50], "scale": [10, 16, 10], "components": [ { "type": "BoxCollider" } ] },
    { "name": "Bus", "position": [-50, 1, 0], "components": [ { "type": "Rigidbody", "mass": 8000 }, { "type": "BoxCollider", "size": [3, 2, 10] } ] } ] },
  { "name": "Level1", "children": [ )" +
           collider1 + route + extra + R"( ] },
  { "name": "Level2", "children": [
    { "name": "Wall", "position": [20, 2, 120], "scale": [10, 4, 10], "components": [ { "type": "BoxCollider" } ] },
    { "name": "Collider2", "tag": "MissionCollider", "position": [60, 1, 120],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [8, 3, 4] } ] },
    { "name": "BotRoute", "children": [ { "name": "Nav1", "position": [0, 0, 10] } ] } ] } ] })";
}
// `at` is pasted in unquoted as a JSON array, such as "[20, 1, 120]". There is no leading comma
// here: a caller that adds a second checkpoint puts the comma in itself.
std::string checkpoint(const char* at, const char* name = "Collider1") {
    return std::string(R"({ "name": ")") + name + R"(", "tag": "MissionCollider", "position": )" + at +
           R"(, "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [8, 3, 4] } ] })";
}
// Starts with ", " so it can follow a checkpoint directly; a caller that puts it first has to cut
// those two characters off.
const std::string kRoute =
    R"(, { "name": "BotRoute", "children": [ { "name": "Nav1", "position": [0, 0, 10] }, { "name": "Nav2", "position": [20, 0, 118] } ] })";

class LevelPlaces : public testing::Test {
protected:
    // These strings are what a scene's "type" is looked up by, so they must match the scene text
    // exactly, including the lower-case "gameover".
    LevelPlaces() {
        fixture::registerFixture(registry);
        registry.add<DriveStartStandIn>("DriveStart");
        registry.add<RuleStandIn>("PassContacts");
        registry.add<RuleStandIn>("GameWin");
        registry.add<RuleStandIn>("gameover");
    }
    // GoogleTest builds a new fixture for each test, so this clears the directory between tests,
    // also after an ASSERT has ended one early.
    ~LevelPlaces() override { fs::remove_all(dir); }

    // Builds the content directory anew, so nothing from an earlier case is left in it. Both
    // streams are temporaries that close at the end of their statement, which puts the text on
    // disk before the check reads it. The directory stays in place afterwards, and the last test
    // runs the whole check on it.
    std::vector<std::string> check(const std::string& text) {
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({ "scenes": ["scenes/gameplay.json"] })";
        std::ofstream(dir / "scenes/gameplay.json") << text;
        engine::DevLog log;
        return patrol::checkLevelPlaces(dir.string(), registry, log);
    }

    engine::Registry registry;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / fmt::format("patrol-level-places-{}", ::getpid());
};

// Level2's wall covers x 15 to 25, y 0 to 4 and z 115 to 125, so both the checkpoint at (20, 1,
// 120) and Nav2 at (20, 0, 118) stand inside it. An empty result shows that the wall was left out
// for Level1.
TEST_F(LevelPlaces, AReachableLevelHasNoBreaksAndAnotherLevelsWallsDoNotCount) {
    EXPECT_EQ(check(scene(checkpoint("[20, 1, 120]"), kRoute)), std::vector<std::string>{});
}

TEST_F(LevelPlaces, AMisplacedTriggerIsNamedWithItsLevelAndWhatIsWrong) {
    struct Case {
        const char* what;
        std::string level1;
        std::string says;
    };
    // The heights are chosen against the 6 m limit. The bus has its top at y 2, so a trigger at y
    // 6.5 is 4.5 above the bus but 6.5 above the ground: it breaks the rule only because the bus
    // does not count. Likewise x 300 lies beyond the ground's edge at 200.
    const Case cases[] = {
        {"inside a building", checkpoint("[50, 1, 50]") + kRoute,
         R"(Level1: trigger "Level1/Collider1" at (50, 1, 50) is inside "Building" (Town/Building))"},
        {"below the ground", checkpoint("[20, -0.5, 120]") + kRoute,
         R"(Level1: trigger "Level1/Collider1" at (20, -0.5, 120) is inside "Ground" (Ground))"},
        {"in the air", checkpoint("[20, 30, 120]") + kRoute,
         R"(Level1: trigger "Level1/Collider1" at (20, 30, 120) has no ground under it within 6 m)"},
        {"off the edge of the ground", checkpoint("[300, 1, 0]") + kRoute, "has no ground under it"},
        {"over a vehicle only (a body is no ground)", checkpoint("[-50, 6.5, 0]") + kRoute,
         "has no ground under it"},
        {"missing", checkpoint("[20, 1, 120]", "Colider1") + kRoute,
         R"(Level1: no trigger named "Collider1"; the level's mission needs it under Level1)"},
        {"another checkpoint of the level in a wall",
         checkpoint("[20, 1, 120]") + "," + checkpoint("[50, 2, 50]", "Collider9") + kRoute,
         R"(trigger "Level1/Collider9" at (50, 2, 50) is inside "Building")"},
        {"no way there", checkpoint("[20, 1, 120]"), R"(Level1: no "BotRoute" with navigation points)"},
        {"a way out of order",
         checkpoint("[20, 1, 120]") +
             R"(, { "name": "BotRoute", "children": [ { "name": "Nav2", "position": [0, 0, 10] } ] })",
         R"(Level1: Level1/BotRoute/Nav2 should be named "Nav1")"},
        {"a way through a building",
         checkpoint("[20, 1, 120]") +
             R"(, { "name": "BotRoute", "children": [ { "name": "Nav1", "position": [50, 0, 50] } ] })",
         R"(Level1: navigation point "Level1/BotRoute/Nav1" at (50, 0, 50) is inside "Building")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text holds checkpoint and route together, so the route argument stays empty.
        const auto breaks = check(scene(c.level1, ""));
        // Exactly one break: a single misplaced thing must not bring further complaints with it.
        // The message guards its own index, since the list may be empty when this fails.
        ASSERT_EQ(breaks.size(), 1u) << (breaks.empty() ? "" : breaks[0]);
        EXPECT_NE(breaks[0].find(c.says), std::string::npos) << breaks[0];
        EXPECT_TRUE(breaks[0].starts_with((dir / "scenes/gameplay.json").string() + ": ")) << breaks[0];
    }
}

// The level's car, the SUV, and the sedan that carries the rules; `passes`: the SUV's body passes its
// contacts on.
std::string cars(bool passes) {
    // Opens with a comma because it is inserted after the last object of the scene. The SUV's
    // collider sits on its child Chassis, and PassContacts goes beside that collider, not beside
    // the Rigidbody on the parent.
    return std::string(R"(,
  { "name": "Model_Sedan", "position": [-20, 1, 0], "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" },
      { "type": "GameWin" }, { "type": "gameover" } ] },
  { "name": "Model_Cars_SUV", "id": "suv", "position": [-30, 1, 0], "components": [ { "type": "Rigidbody" } ],
    "children": [ { "name": "Chassis", "components": [ { "type": "BoxCollider" })") +
           (passes ? R"(, { "type": "PassContacts" })" : "") + R"( ] } ] })";
}

TEST_F(LevelPlaces, TheLevelsCarMustPassItsContactsToTheSedansRules) {
    const std::string level1 = checkpoint("[20, 1, 120]") + kRoute;
    auto withCars = [&](bool passes) {
        std::string text = scene(level1, "");
        // The last "] }" in the text closes the "objects" array, so inserting in front of it makes
        // the cars top-level objects beside the levels.
        text.insert(text.rfind("] }"), cars(passes));
        // The DriveStart sits on the root itself.
        text.replace(
            text.find(R"({ "name": "Level1", "children")"),
            std::string(R"({ "name": "Level1", "children")").size(),
            R"({ "name": "Level1", "components": [ { "type": "DriveStart", "vehicle": "#suv" } ], "children")");
        return text;
    };
    EXPECT_EQ(check(withCars(true)), std::vector<std::string>{});
    const auto breaks = check(withCars(false));
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_NE(
        breaks[0].find(
            R"(Level1: the level's car "Model_Cars_SUV" (its DriveStart) passes none of its contacts to "Model_Sedan")"),
        std::string::npos)
        << breaks[0];
}

TEST_F(LevelPlaces, AFailureObjectInAWallIsNamed) {
    // Carries its own leading comma, as it follows the route. Its centre lies within the building,
    // and the tag "road" is there so that it is reported as a failure object and not as a trigger.
    const std::string zone =
        R"(, { "name": "RoadZone", "tag": "road", "position": [50, 1, 50], "components": [ { "type": "BoxCollider", "isTrigger": true } ] })";
    const auto breaks = check(scene(checkpoint("[20, 1, 120]") + kRoute + zone, ""));
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_NE(
        breaks[0].find(R"(Level1: failure object "Level1/RoadZone" at (50, 1, 50) is inside "Building")"),
        std::string::npos)
        << breaks[0];
}

TEST_F(LevelPlaces, ATriggerOutsideItsLevelFailsTheCheck) {
    // With no checkpoint in front, the route comes first in the list, so its leading ", " is cut
    // off to keep the JSON valid.
    const std::string text = scene("", kRoute.substr(2));
    std::string moved = text;
    // Replacing zero characters is an insertion: the checkpoint lands in front of Level1 as its
    // sibling, hence the comma after it.
    moved.replace(moved.find(R"({ "name": "Level1")"), 0, checkpoint("[20, 1, 120]") + ",\n  ");
    const auto breaks = check(moved);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_NE(
        breaks[0].find(
            R"(Level1: trigger "Collider1" is not under Level1; the level's mission triggers belong to its root)"),
        std::string::npos)
        << breaks[0];
    // Runs the full check on the directory the check() call above left behind; the same break must
    // turn into exit status 1. The report goes to a temporary file to keep it out of the test
    // output.
    std::FILE* out = std::tmpfile();
    engine::DevLog log;
    EXPECT_EQ(patrol::runCheck(dir.string(), registry, log, out), 1);
    std::fclose(out);
}

}  // namespace
