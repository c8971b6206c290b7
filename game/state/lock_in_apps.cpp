/*
 * Seeds the stored level locks once per settings store, using a marker key to recognise later
 * runs.
 */
#include "game/state/lock_in_apps.h"

#include "engine/runtime/world.h"
#include "game/state/app_constants.h"

namespace game {

void LockInApps::start() {
    engine::Prefs& prefs = world().prefs();
    if (prefs.hasKey(AppConstants::IS_FIRST_TIME) && prefs.getInt(AppConstants::IS_FIRST_TIME) == 1) return;
    prefs.setInt(AppConstants::IS_FIRST_TIME, 1);
    setFlag(prefs, AppConstants::CHECK_LEVEL_1_LOCKED, false);
    // An absent flag reads false, so a level stays locked only if its flag is written.
    for (int level = 2; level <= 10; ++level) setFlag(prefs, levelLockKey(level), true);
}

}  // namespace game
