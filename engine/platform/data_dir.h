#pragma once
// Where the game keeps what it stores between runs.
#include <string>

namespace engine {

// "$XDG_DATA_HOME/patrol" when XDG_DATA_HOME is set to an absolute path, else "$HOME/.local/share/patrol"
// (the home directory of the account when HOME is unset). The directory is not created here.
std::string defaultDataDir();

// The settings file inside a data directory: "<dataDir>/prefs.db".
std::string prefsPath(const std::string& dataDir);

}  // namespace engine
