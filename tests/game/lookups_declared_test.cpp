// Every name a behaviour looks up while the game's scenarios play is declared in its describe (finds or
// findsOnceShown), so `patrol check` holds the scenes against all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/kits/builtin.h"
#include "engine/runtime/world.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"

namespace {

// Plays a scenario file with a recorder attached to its worlds, then holds every recorded pair of
// behaviour type and looked-up name against what that type declares in the registry. The file
// names listed here become the test's parameters, one case each. The result of the run is not
// examined, so a scenario whose own checks fail is not reported by this test.
std::vector<std::string> scenarioFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(PATROL_SOURCE_DIR "/tests/scenarios"))
        if (e.path().extension() == ".scn") files.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the cases stable.
    std::sort(files.begin(), files.end());
    return files;
}

// The parameter is a bare file name; the test puts the folder back in front of it.
class Lookups : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(Lookups, EveryNameLookedUpIsDeclared) {
    engine::Registry registry;
    engine::registerBuiltins(registry);
    game::registerAll(registry);

    // Must outlive the run, since the worlds write into it through a pointer.
    engine::World::LookupRecord seen;
    std::vector<patrol::KitInstaller> kits = patrol::defaultKits();
    // Hooking each new world, rather than one world, lets lookups from all of a scenario's worlds
    // gather in the same record.
    kits.push_back([&](patrol::Session& session) {
        session.onNewWorld([&](engine::World& world) { world.recordLookupsInto(&seen); });
    });
    patrol::ScenarioOptions options;
    options.contentDir = PATROL_SOURCE_DIR "/content";
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ASSERT_NE(quiet, nullptr);
    patrol::runScenarioFiles({PATROL_SOURCE_DIR "/tests/scenarios/" + GetParam()}, registry, options, kits,
                             quiet);
    std::fclose(quiet);

    for (const auto& [type, name] : seen) {
        const engine::TypeInfo* info = registry.find(type);
        // A type missing from the registry ends the test here, before info is dereferenced.
        ASSERT_NE(info, nullptr) << type;
        auto declared = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        EXPECT_TRUE(declared(info->finds) || declared(info->findsOnceShown))
            << type << " looks up \"" << name << "\" without declaring it in describe";
    }
}

// One case per scenario file, so they run side by side.
INSTANTIATE_TEST_SUITE_P(GameScenarios, Lookups, ::testing::ValuesIn(scenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                             // Drops the four characters of ".scn", which scenarioFiles()
                             // guarantees are there.
                             std::string name = file.param.substr(0, file.param.size() - 4);
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "a-b.scn" becomes "a_b". Two files differing only in punctuation
                             // would get the same name, and duplicates are rejected.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
