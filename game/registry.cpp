#include "game/registry.h"

#include "game/frontend/sound.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/level/tutorial_script.h"
#include "game/level/time_handler.h"
#include "game/missions/arrow_handler.h"
#include "game/missions/camerviewchange.h"
#include "game/missions/enter.h"
#include "game/missions/light.h"
#include "game/missions/look_player.h"
#include "game/missions/policeman.h"
#include "game/missions/policestop.h"
#include "game/missions/truckstop.h"
#include "game/missions/tag_scrript.h"
#include "game/services/ads_calling_script.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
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
    registry.add<TutorialScript>("TutorialScript");
    registry.add<SoundsManager>("SoundsManager");
    registry.add<sound>("sound");
    registry.add<MobAdsNetwork>("MobAdsNetwork");
    registry.add<AdsCallingScript>("AdsCallingScript");
    registry.add<TimeHandler>("TimeHandler");
    registry.add<ArrowHandler>("ArrowHandler");
    registry.add<tagScrript>("tagScrript");
    registry.add<truckstop>("truckstop");
    registry.add<policeman>("policeman");
    registry.add<policestop>("policestop");
    registry.add<light>("light");
    registry.add<camerviewchange>("camerviewchange");
    registry.add<LookPlayer>("LookPlayer");
    registry.add<enter>("enter");
}

}  // namespace game
