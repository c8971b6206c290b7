#pragma once
// Stored-setting key names shared by several behaviours, and the stored-flag rule.
#include <string>

#include "engine/platform/prefs.h"
#include "engine/runtime/behaviour.h"

namespace game {

// Holds key names only; it has no state and no callbacks.
class AppConstants final : public engine::Behaviour {
public:
    static constexpr const char* CHECK_LEVEL_1_LOCKED = "LEVEL_1_LOCKED";
    static constexpr const char* CHECK_LEVEL_2_LOCKED = "LEVEL_2_LOCKED";
    static constexpr const char* CHECK_LEVEL_3_LOCKED = "LEVEL_3_LOCKED";
    static constexpr const char* CHECK_LEVEL_4_LOCKED = "LEVEL_4_LOCKED";
    static constexpr const char* CHECK_LEVEL_5_LOCKED = "LEVEL_5_LOCKED";
    static constexpr const char* CHECK_LEVEL_6_LOCKED = "LEVEL_6_LOCKED";
    static constexpr const char* CHECK_LEVEL_7_LOCKED = "LEVEL_7_LOCKED";
    static constexpr const char* CHECK_LEVEL_8_LOCKED = "LEVEL_8_LOCKED";
    static constexpr const char* CHECK_LEVEL_9_LOCKED = "LEVEL_9_LOCKED";
    static constexpr const char* CHECK_LEVEL_10_LOCKED = "LEVEL_10_LOCKED";
    static constexpr const char* IS_FIRST_TIME = "first_time_lock_items";
};

// "LEVEL_" + n + "_LOCKED", as the level-complete path and the level list build it.
inline std::string levelLockKey(int level) {
    return "LEVEL_" + std::to_string(level) + "_LOCKED";
}

// A stored flag is an integer: exactly 1 reads true; 0, any other value and an absent key read false.
inline bool getFlag(const engine::Prefs& prefs, const std::string& key) {
    return prefs.getInt(key) == 1;
}
inline void setFlag(engine::Prefs& prefs, const std::string& key, bool value) {
    prefs.setInt(key, value ? 1 : 0);
}

}  // namespace game
