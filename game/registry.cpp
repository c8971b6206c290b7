#include "game/registry.h"

#include "game/frontend/sound.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/level/tutorial_script.h"
#include "game/level/time_handler.h"
#include "game/missions/arrow_handler.h"
#include "game/missions/capsule_man_controller1.h"
#include "game/missions/carhealth.h"
#include "game/missions/character_collider.h"
#include "game/missions/charactercontroller.h"
#include "game/missions/game_win.h"
#include "game/missions/gameover.h"
#include "game/missions/gameover_trigger.h"
#include "game/missions/parkingbar.h"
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
    registry.add<GameWin>("GameWin");
    registry.add<characterCollider>("characterCollider");
    registry.add<parkingbar>("parkingbar");
    registry.add<carhealth>("carhealth");
    registry.add<gameover>("gameover");
    registry.add<gameoverTrigger>("gameoverTrigger");
    registry.add<CapsuleManController1>("CapsuleManController1");
    registry.add<CapsuleManController>("CapsuleManController");
    registry.add<charactercontroller>("charactercontroller");
}

}  // namespace game
