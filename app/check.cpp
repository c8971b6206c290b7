#include "app/check.h"

#include "engine/audio/synth.h"
#include "engine/scene/contract.h"
#include "engine/scene/loader.h"

namespace patrol {

int runCheck(const std::string& contentDir, const engine::Registry& registry, engine::DevLog& log,
             std::FILE* out) {
    auto breaks = engine::checkContent(contentDir, registry, log);
    for (const auto& b : breaks) std::fprintf(out, "%s\n", b.text().c_str());
    std::string sound;  // the clip recipes
    const bool soundOk = engine::ClipBank::check(engine::ClipBank::fileIn(contentDir), sound);
    if (!soundOk) std::fprintf(out, "%s\n", sound.c_str());
    if (const size_t n = breaks.size() + (soundOk ? 0 : 1)) {
        std::fprintf(out, "%zu break%s in %s\n", n, n == 1 ? "" : "s", contentDir.c_str());
        return 1;
    }
    engine::LoadError error;
    auto table = engine::readBuildTable(contentDir, error);
    std::fprintf(out, "content OK: %zu scenes\n", table ? table->scenes.size() : size_t{0});
    return 0;
}

}  // namespace patrol
