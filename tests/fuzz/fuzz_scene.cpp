// The scene and prefab loader. An input is a scene file, then up to four prefab files after lines
// "%%" (prefabs/fuzz0.json ... fuzz3.json); the content's own prefabs are there too. The scene is loaded
// into a world as a build would load it; a refused one must say which file and where.
#include <cstdint>

#include "engine/kits/builtin.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/loader.h"
#include "fuzz_support.h"
#include "game/registry.h"

namespace {

struct Setup {
    engine::Registry registry;
    std::string content = (fuzz::scratch() / "content").string();
    Setup() {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
        fuzz::fs::create_directories(content);
        fuzz::fs::copy(PATROL_CONTENT_DIR "/prefabs", content + "/prefabs",
                       fuzz::fs::copy_options::recursive);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    auto files = fuzz::parts(data, size, 5);
    const std::string scene = setup.content + "/scenes/fuzz.json";
    fuzz::writeFile(scene, files[0]);
    for (size_t i = 0; i < 4; ++i) {
        const std::string prefab = setup.content + "/prefabs/fuzz" + std::to_string(i) + ".json";
        if (i + 1 < files.size())
            fuzz::writeFile(prefab, files[i + 1]);
        else
            std::remove(prefab.c_str());
    }

    engine::DevLog log;
    engine::MemoryPrefs prefs;
    engine::World world(engine::WorldServices{setup.registry, log, prefs, setup.content});
    if (auto error = engine::loadSceneFile(world.objects(), scene, setup.content)) {
        if (error->file.empty() || error->message.empty())
            fuzz::fault("an error without a file or a message");
        if (error->text().find('\n') != std::string::npos)
            fuzz::fault("an error of more than one line: " + error->text());
    }
    return 0;
}
