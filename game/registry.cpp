#include "game/registry.h"

#include "game/level/game_controller.h"
#include "game/services/analytics_palvex.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"
#include "game/state/lock_in_apps.h"

namespace game {

void registerAll(engine::Registry& registry) {
    registry.sharedState<GameManager>("GameManager", &GameManager::Instance);
    registry.add<AppConstants>("AppConstants");
    registry.add<LockInApps>("LockInApps");
    registry.add<ReportEvents>("ReportEvents");
    registry.add<GameController>("GameController");
}

}  // namespace game
