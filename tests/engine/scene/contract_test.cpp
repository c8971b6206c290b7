// The content contract: scenes held against each behaviour's references and looked-up names.
#include "engine/scene/contract.h"

#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {

// Runs checkContent over a content folder on disk and compares the text of the breaks it returns
// with the wording expected. The component types below give it something to hold the scenes
// against: Controller declares references, two of them to objects with a Wheel, and Seeker
// declares names it looks up. They must be registered before the call, which takes the registry.
// The breaks are compared by index, so their order counts as well.
const std::string contractDir = PATROL_TEST_DIR "/engine/data/contract";

struct Wheel : Component {};

struct Controller : Behaviour {
    GameObject Player, Car;
    std::vector<GameObject> Cars;
    static void describe(Describe<Controller>& d) {
        // The 2 is the least number of entries: a list of one is reported as "has 1 entries, needs
        // at least 2".
        d.ref("Player", &Controller::Player)
            .ref<Wheel>("Car", &Controller::Car)
            .ref<Wheel>("Cars", &Controller::Cars, 2);
    }
};

struct Seeker : Behaviour {
    static void describe(Describe<Seeker>& d) { d.finds({"Timer", "Hidden", "Missing"}); }
};

TEST(Contract, ReportsEveryBreakOnItsOwnLine) {
    Registry registry;
    registry.add<Wheel>("Wheel");
    registry.add<Controller>("Controller");
    registry.add<Seeker>("Seeker");
    DevLog log;
    std::vector<std::string> lines;
    for (auto& b : checkContent(contractDir, registry, log)) lines.push_back(b.text());

    const std::string level = contractDir + "/scenes/level.json";
    const std::string syntax = contractDir + "/scenes/syntax.json";
    // ASSERT stops the test here, since the indexes 0 to 6 below would run past a shorter list.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              level +
                  ": Good: Seeker finds \"Hidden\": the object is in the scene but inactive at load; "
                  "make it and its parents active");
    EXPECT_EQ(lines[1],
              level + ": Good: Seeker finds \"Missing\": no object has that name in the scene; add one");
    EXPECT_EQ(lines[2],
              level +
                  ": Level/Bad: Controller.Player: reference not filled; set it to \"#id\" of an object "
                  "in the scene");
    EXPECT_EQ(lines[3],
              level +
                  ": Level/Bad: Controller.Car: reference points at \"Plain\", which has no Wheel; point "
                  "it at an object with a Wheel");
    EXPECT_EQ(
        lines[4],
        level + ": Level/Bad: Controller.Cars[1]: entry not filled; point it at an object with a Wheel");
    EXPECT_EQ(lines[5], level + ": Level/Short: Controller.Cars: has 1 entries, needs at least 2");
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // parser's closing words free.
    EXPECT_EQ(lines[6].rfind(syntax + ": scene 1 does not load: " + syntax + ": invalid JSON at line 3", 0),
              0u)
        << lines[6];
}

TEST(Contract, MissingBuildTableIsABreak) {
    Registry registry;
    DevLog log;
    // With the scenes folder passed as the content root, build.json is looked for there. The
    // failure comes back as a break, not as an empty list that would read as success.
    auto breaks = checkContent(contractDir + "/scenes", registry, log);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].kind, ContractBreak::Kind::SceneLoad);
    EXPECT_NE(breaks[0].text().find("build.json: cannot read the build table"), std::string::npos)
        << breaks[0].text();
}

}  // namespace
