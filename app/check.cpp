/*
 * Holds a content folder against three checks, the scenes' contract, the optional settings file
 * and the clip recipes, and prints what each one finds before it totals them. A failing check does
 * not stop the later ones, so one run lists the breaks of all three.
 */
#include "app/check.h"

#include <filesystem>

#include "engine/audio/synth.h"
#include "engine/platform/app_settings.h"
#include "engine/scene/contract.h"
#include "engine/scene/loader.h"

namespace patrol {

int runCheck(const std::string& contentDir, const engine::Registry& registry, engine::DevLog& log,
             std::FILE* out) {
    auto breaks = engine::checkContent(contentDir, registry, log);
    for (const auto& b : breaks) std::fprintf(out, "%s\n", b.text().c_str());
    std::string settings;  // the installation's settings, when the content has them
    const std::string settingsFile = (std::filesystem::path(contentDir) / "settings.json").string();
    std::error_code ec;
    const bool settingsOk = !std::filesystem::exists(settingsFile, ec) ||
                            engine::AppSettings().merge(settingsFile, settings);
    if (!settingsOk) std::fprintf(out, "%s\n", settings.c_str());
    std::string sound;  // the clip recipes
    const bool soundOk = engine::ClipBank::check(engine::ClipBank::fileIn(contentDir), sound);
    if (!soundOk) std::fprintf(out, "%s\n", sound.c_str());
    // Contract breaks count one by one, settings and sound at most one each: two contract breaks
    // and a bad sound file print "3 breaks". A sum of 0 makes the condition false.
    if (const size_t n = breaks.size() + (soundOk ? 0 : 1) + (settingsOk ? 0 : 1)) {
        std::fprintf(out, "%zu break%s in %s\n", n, n == 1 ? "" : "s", contentDir.c_str());
        return 1;
    }
    engine::LoadError error;
    auto table = engine::readBuildTable(contentDir, error);
    std::fprintf(out, "content OK: %zu scenes\n", table ? table->scenes.size() : size_t{0});
    return 0;
}

}  // namespace patrol
