// Loading a scene file of 5,000 objects: reading and validating it, then creating it in a world.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/json_reader.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/loader.h"

using namespace engine;

namespace {

struct Renderer final : Component {
    std::string mesh;
    glm::vec4 colour{1.f};
    static void describe(Describe<Renderer>& d) {
        d.field("mesh", &Renderer::mesh).field("colour", &Renderer::colour);
    }
};

// The object references are registered with ref rather than field; the scene text gives them as
// "#id" strings.
struct Follower final : Behaviour {
    GameObject target;
    std::vector<GameObject> waypoints;
    float speed = 1;
    static void describe(Describe<Follower>& d) {
        d.ref("target", &Follower::target)
            .ref("waypoints", &Follower::waypoints)
            .field("speed", &Follower::speed);
    }
};

// 500 groups of a root with nine children (5,000 objects); every object has a renderer, every fifth a
// behaviour with references to objects before and after it. Child names repeat across groups, as the
// parts of repeated props do in real scenes.
std::string writeScene(const std::filesystem::path& dir) {
    std::string text = R"({ "scene": "Bench", "objects": [)";
    for (int g = 0; g < 500; ++g) {
        // Doubled braces are fmt's escape for a literal brace. The first argument puts a comma
        // before every group but the first, so the array has no trailing comma.
        text += fmt::format(R"({}{{ "id": "g{}", "name": "Group{}", "position": [{}, 0, 0], "children": [)",
                            g ? ",\n" : "\n", g, g, g * 2);
        for (int c = 1; c < 10; ++c) {
            // Ids stay unique across groups because c runs from 1 to 9: group 3 holds o31 to o39,
            // and no child gets a multiple of ten.
            int i = g * 10 + c;
            text += fmt::format(
                R"({}{{ "id": "o{}", "name": "Part{}", "position": [0, {}, 0.5], "rotation": [0, {}, 0],
              "components": [ {{ "type": "Renderer", "mesh": "part{}", "colour": [1, 0.5, 0.25, 1] }})",
                c > 1 ? ",\n" : "\n", i, c, c, c * 10, c);
            // With c between 1 and 9 this holds only for c = 5, so each group gets one Follower.
            // In group 3 that is o35, with target g4 and waypoints g3 and o34. The target lies in
            // the next group, so it is not yet defined at that point in the file; the modulo sends
            // the last group, 499, back to g0.
            if (i % 5 == 0)
                text += fmt::format(
                    R"(, {{ "type": "Follower", "speed": 2.5, "target": "#g{}", "waypoints": ["#g{}", "#o{}"] }})",
                    (g + 1) % 500, g, i - 1);
            text += "] }";
        }
        text += "] }";
    }
    text += "\n] }\n";
    std::filesystem::create_directories(dir);
    auto file = dir / "bench_scene.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(file) << text;
    return file.string();
}

struct Fixture {
    Registry registry;
    DevLog log;
    MemoryPrefs prefs;
    // The process id keeps benchmark processes that run at the same time out of each other's
    // directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / fmt::format("patrol-bench-scene-{}", ::getpid());
    std::string file;

    // The registered names must match the "type" values that writeScene puts in the text.
    Fixture() {
        registry.add<Renderer>("Renderer");
        registry.add<Follower>("Follower");
        file = writeScene(dir);
    }
    ~Fixture() {
        std::error_code ec;
        // Setting PATROL_BENCH_KEEP, to any value, leaves the scene file on disk. The error_code
        // overload reports a failed removal without throwing, which matters in a destructor.
        if (!std::getenv("PATROL_BENCH_KEEP")) std::filesystem::remove_all(dir, ec);
    }
};

void BM_LoadScene5000Objects(benchmark::State& state) {
    Fixture f;
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration loads into a fresh world, built with the timer stopped. The world is
        // given the fixture's registry, log and prefs, and the fixture outlives it.
        auto world = std::make_unique<World>(WorldServices{f.registry, f.log, f.prefs, f.dir.string()});
        state.ResumeTiming();
        if (auto error = loadSceneFile(world->objects(), f.file, f.dir.string())) {
            state.SkipWithError(error->text().c_str());
            break;
        }
        objects = world->objects().objectCount();
        state.PauseTiming();
        // Destroyed by hand while the timer is stopped; left to the end of the scope, the teardown
        // would be counted as loading time.
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

// The read-and-validate half alone.
void BM_ParseScene5000Objects(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        LoadError error;
        // The definition is local to the iteration, so freeing it is part of the measured time.
        auto def = parseSceneFile(f.file, f.registry, f.dir.string(), error);
        if (!def) {
            state.SkipWithError(error.text().c_str());
            break;
        }
        benchmark::DoNotOptimize(def->objectCount);
    }
}
BENCHMARK(BM_ParseScene5000Objects)->Unit(benchmark::kMillisecond);

// The JSON document alone, from text already in memory: the first step of the read-and-validate half.
void BM_ReadJson5000Objects(benchmark::State& state) {
    Fixture f;
    std::ifstream in(f.file, std::ios::binary);
    // The file is read once, before the loop, so disk access is not measured. The extra
    // parentheses around the first iterator stop the line from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        json::Document doc;
        json::SyntaxError error;
        if (!doc.parse(text, error)) {
            state.SkipWithError(error.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc.root().size());
    }
    // Lets the library report throughput in bytes per second beside the time.
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadJson5000Objects)->Unit(benchmark::kMillisecond);

// The create-in-a-world half alone: objects, components, fields, references, then the awake pass.
void BM_InstantiateScene5000Objects(benchmark::State& state) {
    Fixture f;
    LoadError error;
    // Parsed once and reused: every iteration instantiates the same definition into a new world.
    auto def = parseSceneFile(f.file, f.registry, f.dir.string(), error);
    if (!def) {
        state.SkipWithError(error.text().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(WorldServices{f.registry, f.log, f.prefs, f.dir.string()});
        state.ResumeTiming();
        instantiate(world->objects(), *def);
        world->objects().flushAwake();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateScene5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
