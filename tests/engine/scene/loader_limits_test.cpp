// What the scene loader refuses before it could run out of stack or memory: long chains of prefabs,
// deep hierarchies, deep nesting, huge files, and prefab paths that leave the content folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/registry.h"
#include "engine/kits/builtin.h"
#include "engine/scene/loader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LoaderLimits : public testing::Test {
protected:
    LoaderLimits() {
        registerBuiltins(registry);
        fs::remove_all(dir);
        fs::create_directories(dir / "prefabs");
    }
    ~LoaderLimits() override { fs::remove_all(dir); }

    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    // Parses `scene` (as scenes/test.json); the error's text, or "" when it loads.
    std::string load(const std::string& scene) {
        write("scenes/test.json", scene);
        LoadError error;
        if (parseSceneFile((dir / "scenes/test.json").string(), registry, dir.string(), error)) return "";
        return error.text();
    }

    Registry registry;
    fs::path dir = fs::path(testing::TempDir()) / ("patrol-loader-limits-" + std::to_string(getpid()));
};

}  // namespace

TEST_F(LoaderLimits, PrefabChainsAreBoundedWithTheUsePath) {
    // Prefab p<i> uses p<i+1>; the last one is a plain object.
    auto chain = [&](int from, int length) {
        for (int i = from; i < length; ++i)
            write("prefabs/p" + std::to_string(i) + ".json",
                  i + 1 < length ? R"({ "use": "prefabs/p)" + std::to_string(i + 1) + R"(.json" })"
                                 : R"({ "name": "Bottom" })");
    };
    const std::string scene = R"({ "scene": "S", "objects": [ { "use": "prefabs/p0.json" } ] })";
    chain(0, 32);
    EXPECT_EQ(load(scene), "");  // 32 deep loads

    // A chain of 5,000 used to overflow the stack.
    chain(31, 5000);
    const std::string error = load(scene);
    const std::string path = (dir / "prefabs/p31.json").string();
    EXPECT_EQ(
        error.rfind(path + " at /use: prefabs used more than 32 deep: prefabs/p0.json -> prefabs/p1.json -> ",
                    0),
        0u)
        << error;
    EXPECT_NE(error.find("prefabs/p31.json -> prefabs/p32.json; shorten the chain"), std::string::npos)
        << error;
}

TEST_F(LoaderLimits, DeepHierarchiesAreBoundedAcrossPrefabs) {
    // Each prefab nests 40 objects and uses the next at the bottom: 3 of them are 120 deep.
    auto nested = [](const std::string& bottom) {
        std::string text, close;
        for (int i = 0; i < 40; ++i) {
            text += R"({ "name": "N)" + std::to_string(i) + R"(", "children": [ )";
            close += " ] }";
        }
        return text + bottom + close;
    };
    write("prefabs/a.json", nested(R"({ "use": "prefabs/b.json" })"));
    write("prefabs/b.json", nested(R"({ "use": "prefabs/c.json" })"));
    write("prefabs/c.json", nested(R"({ "name": "Leaf" })"));
    const std::string error = load(R"({ "scene": "S", "objects": [ { "use": "prefabs/a.json" } ] })");
    EXPECT_NE(error.find((dir / "prefabs/c.json").string() + " at /children/0/children/0"), std::string::npos)
        << error;
    EXPECT_NE(error.find("objects nested more than 100 deep"), std::string::npos) << error;
    EXPECT_NE(error.find("(in the prefab used by " + (dir / "prefabs/b.json").string()), std::string::npos)
        << error;

    write("prefabs/b.json", nested(R"({ "name": "Leaf" })"));
    EXPECT_EQ(load(R"({ "scene": "S", "objects": [ { "use": "prefabs/a.json" } ] })"), "");  // 81 deep
}

TEST_F(LoaderLimits, UsePathsMustStayInTheContentFolder) {
    write("outside.json", R"({ "name": "Outside" })");  // beside the folder the scene is loaded with
    for (const char* use : {"../outside.json", "prefabs/../../outside.json", "/etc/hostname", ""}) {
        SCOPED_TRACE(use);
        const std::string error =
            load(std::string(R"({ "scene": "S", "objects": [ { "use": ")") + use + R"(" } ] })");
        EXPECT_NE(error.find("at /objects/0/use: \"" + std::string(use) +
                             "\" is not a path inside the content folder"),
                  std::string::npos)
            << error;
    }
    // ".." that stays inside is a path like any other.
    write("prefabs/x.json", R"({ "name": "X" })");
    EXPECT_EQ(load(R"({ "scene": "S", "objects": [ { "use": "prefabs/../prefabs/x.json" } ] })"), "");
}

TEST_F(LoaderLimits, DeepNestingAndHugeFilesAreRefusedWithAMessage) {
    const std::string deep =
        R"({ "scene": "S", "objects": [ { "name": "A", "components": [ { "type": "MeshRenderer", "x": )" +
        std::string(100000, '[');
    EXPECT_NE(load(deep).find("invalid JSON at line 1, column "), std::string::npos);
    EXPECT_NE(load(deep).find("nested too deeply"), std::string::npos) << load(deep);

    {
        std::ofstream huge(dir / "scenes/test.json");
        huge << R"({ "scene": "S", "objects": [ )";
        const std::string object = R"({ "name": "Filler" }, )";
        for (size_t written = 0; written < (65u << 20); written += object.size()) huge << object;
        huge << R"({ "name": "Last" } ] })";
    }
    LoadError error;
    EXPECT_FALSE(parseSceneFile((dir / "scenes/test.json").string(), registry, dir.string(), error));
    EXPECT_NE(error.text().find("more than the 64 MiB a content file may hold"), std::string::npos)
        << error.text();
}

TEST_F(LoaderLimits, ErrorsStayOnOneLineWhateverTheFileHolds) {
    const std::string cases[] = {
        R"({ "scene": "S", "objects": [ { "name": "A", "components": [ { "type": "Camera", "far\nClip": 1 } ] } ] })",
        R"({ "scene": "S", "objects": [ { "name": "A", "components": [ { "type": "Came\tra" } ] } ] })",
        R"({ "scene": "S", "objects": [ { "use": "prefabs/a\nb.json" } ] })",
        "{ \"scene\": \"S\\\n\" }",
    };
    for (const std::string& scene : cases) {
        const std::string error = load(scene);
        EXPECT_FALSE(error.empty()) << scene;
        EXPECT_EQ(error.find_first_of("\n\t"), std::string::npos) << error;
    }
    EXPECT_NE(load(cases[0]).find(R"(has no field "far\nClip")"), std::string::npos) << load(cases[0]);
}

// Repeats inside repeats multiply: each under its own cap, together they would make 10^8 objects. The
// scene's total is counted as it is made and refused past it, naming the outer repeat; a prefab that
// repeats counts too.
TEST_F(LoaderLimits, NestedRepeatsAreBoundedByTheScenesTotal) {
    const std::string grid = R"({ "name": "Block", "repeat": { "count": 10000, "step": [1, 0, 0] },
        "children": [ { "name": "Lamp", "repeat": { "count": 10000, "step": [0, 1, 0] } } ] })";
    const std::string err = load(R"({ "scene": "Big", "objects": [ )" + grid + " ] }");
    EXPECT_NE(err.find("/objects/0/repeat"), std::string::npos) << err;
    EXPECT_NE(err.find("more than 100000 objects in all"), std::string::npos) << err;

    write(
        "prefabs/row.json",
        R"({ "name": "Row", "children": [ { "name": "Post", "repeat": { "count": 1000, "step": [1, 0, 0] } } ] })");
    const std::string viaPrefab = load(
        R"({ "scene": "Big", "objects": [ { "use": "prefabs/row.json", "repeat": { "count": 200, "step": [0, 0, 1] } } ] })");
    EXPECT_NE(viaPrefab.find("more than 100000 objects in all"), std::string::npos) << viaPrefab;

    // Big but within the total: loads.
    EXPECT_EQ(
        load(
            R"({ "scene": "Fine", "objects": [ { "name": "Block", "repeat": { "count": 100, "step": [1, 0, 0] },
        "children": [ { "name": "Lamp", "repeat": { "count": 100, "step": [0, 1, 0] } } ] } ] })"),
        "");
}
