// The levels' facts the bot and the monkey play by name what the gameplay scene holds: a renamed truck or
// checkpoint fails here, by name, rather than as a level the bot no longer wins.
#include "game/level/level_facts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "game_world.h"

namespace {

engine::GameObject findUnder(engine::GameObject root, const std::string& name) {
    if (root.name() == name) return root;
    for (engine::GameObject c : root.children())
        if (engine::GameObject found = findUnder(c, name)) return found;
    return {};
}

struct LevelFacts : ::testing::Test, gametest::GameWorld {};

TEST_F(LevelFacts, EveryObjectAMissionNamesIsInTheGameplayScene) {
    engine::World& w = makeWorld();
    std::string why;
    ASSERT_TRUE(w.scenes().loadNow(2, why)) << why;
    ASSERT_EQ(w.scenes().active().name, game::kGameplayScene);
    for (int level = 1; level <= game::kLevelsToPlay; ++level) {
        SCOPED_TRACE(fmt::format("level {}", level));
        const game::LevelMission& m = game::levelMission(level);
        EXPECT_NE(m.mission, game::Mission::None);
        engine::GameObject root = w.objects().findAny(fmt::format("Level{}", level));
        ASSERT_TRUE(root);
        for (const std::string& name : m.objects) EXPECT_TRUE(w.objects().findAny(name)) << name;
        if (m.stage.empty()) continue;
        EXPECT_FALSE(m.startsAtTheGun) << "a level that starts at the gun drives to no stage";
        EXPECT_TRUE(findUnder(root, m.stage)) << m.stage << " under " << root.name();
    }
    EXPECT_EQ(game::levelMission(0).mission, game::Mission::None);
    EXPECT_EQ(game::levelMission(game::kLevelsToPlay + 1).mission, game::Mission::None);
}

}  // namespace
