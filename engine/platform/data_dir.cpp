#include "engine/platform/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/patrol";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home + "/.local/share/patrol";
}

std::string prefsPath(const std::string& dataDir) {
    if (!dataDir.empty() && dataDir.back() == '/') return dataDir + "prefs.db";
    return dataDir + "/prefs.db";
}

}  // namespace engine
