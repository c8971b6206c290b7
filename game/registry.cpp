/*
 * Ties the game's behaviour classes to string names in the engine's registry, in one function
 * without branches. Most classes go in through add; GameManager goes in as shared state with its
 * accessor, and two classes that build on engine kit types go in through extend. Type and string
 * are separate arguments, so a wrong string still compiles. A new behaviour therefore needs its
 * header above and a line below with its name spelled right.
 */
#include "game/registry.h"

#include "game/ambient/cams_handler.h"
#include "game/ambient/carrotat.h"
#include "game/ambient/flying.h"
#include "game/ambient/level_handler.h"
#include "game/ambient/loadingrota.h"
#include "game/ambient/loop_rotate.h"
#include "game/ambient/move.h"
#include "game/ambient/movetry1.h"
#include "game/ambient/new_behaviour_script.h"
#include "game/ambient/rotation.h"
#include "game/ambient/stop_rotation.h"
#include "game/ambient/testscript.h"
#include "game/ambient/tyre_rotation.h"
#include "game/frontend/carousel_showcase.h"
#include "game/frontend/concent_and_policy.h"
#include "game/frontend/controls_page.h"
#include "game/frontend/controls_row.h"
#include "game/frontend/levelselection.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/rate_us.h"
#include "game/frontend/select.h"
#include "game/frontend/selection_scene.h"
#include "game/frontend/sound.h"
#include "game/frontend/sounds_manager.h"
#include "game/hud/clock_face.h"
#include "game/hud/driving_only.h"
#include "game/hud/goal_line.h"
#include "game/hud/guidance_marks.h"
#include "game/level/game_controller.h"
#include "game/level/time_handler.h"
#include "game/level/tutorial_script.h"
#include "game/missions/arrow_handler.h"
#include "game/missions/camerviewchange.h"
#include "game/missions/capsule_man_controller1.h"
#include "game/missions/carhealth.h"
#include "game/missions/cart_ride.h"
#include "game/missions/character_collider.h"
#include "game/missions/charactercontroller.h"
#include "game/missions/damage_handler.h"
#include "game/missions/drive_start.h"
#include "game/missions/enemy_gunner.h"
#include "game/missions/enter.h"
#include "game/missions/game_win.h"
#include "game/missions/gameover.h"
#include "game/missions/gameover_trigger.h"
#include "game/missions/gun_feedback.h"
#include "game/missions/healthcontroller.h"
#include "game/missions/light.h"
#include "game/missions/look_player.h"
#include "game/missions/mobile_touch_input.h"
#include "game/missions/parkingbar.h"
#include "game/missions/pass_contacts.h"
#include "game/missions/policeman.h"
#include "game/missions/policestop.h"
#include "game/missions/stage_note.h"
#include "game/missions/stage_place.h"
#include "game/missions/tag_scrript.h"
#include "game/missions/truckstop.h"
#include "game/services/ads_calling_script.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"
#include "game/state/lock_in_apps.h"

namespace game {

// In each call the string repeats the class name letter for letter, including case and unusual
// spellings. Renaming a class here means deciding about its string as well, since the compiler
// does not link the two.
void registerAll(engine::Registry& registry) {
    // The accessor is passed as a function and not called here. It is the same one the missions
    // use, so the registry and code such as truckstop reach the state by one route.
    registry.sharedState<GameManager>("GameManager", &GameManager::Instance);
    registry.add<AppConstants>("AppConstants");
    registry.add<LockInApps>("LockInApps");
    // Declared in analytics_palvex.h. AnalyticsPalvex from the same header has no entry because it
    // is no behaviour: it holds static functions that ReportEvents calls.
    registry.add<ReportEvents>("ReportEvents");
    registry.add<GameController>("GameController");
    registry.add<TutorialScript>("TutorialScript");
    registry.add<SoundsManager>("SoundsManager");
    registry.add<sound>("sound");
    // Added like an ordinary behaviour, although other code reaches it through
    // MobAdsNetwork::instance(). AdsCallingScript tests that pointer for null before each use.
    registry.add<MobAdsNetwork>("MobAdsNetwork");
    registry.add<AdsCallingScript>("AdsCallingScript");
    registry.add<TimeHandler>("TimeHandler");
    registry.add<ArrowHandler>("ArrowHandler");
    registry.add<tagScrript>("tagScrript");
    // Front end.
    registry.add<MainMenu>("MainMenu");
    registry.add<CarouselShowcase>("CarouselShowcase");
    registry.add<ConcentAndPolicy>("ConcentAndPolicy");
    registry.add<levelselection>("levelselection");
    registry.add<SelectionScene>("SelectionScene");
    // Inside namespace game the short name finds the class. At global scope the same word can mean
    // the POSIX function select, so code outside the namespace should write game::select.
    registry.add<select>("select");
    registry.add<RateUs>("RateUs");
    registry.add<ControlsPage>("ControlsPage");
    registry.add<ControlsRow>("ControlsRow");
    // Ambient motion.
    registry.add<TyreRotation>("TyreRotation");
    registry.add<StopRotation>("StopRotation");
    registry.add<LoopRotate>("LoopRotate");
    registry.add<flying>("flying");
    registry.add<loadingrota>("loadingrota");
    registry.add<movetry1>("movetry1");
    registry.add<carrotat>("carrotat");
    // This is the class game::move; std::move stays out of the way because no using directive
    // brings it in.
    registry.add<move>("move");
    registry.add<rotation>("rotation");
    registry.add<Testscript>("Testscript");
    registry.add<CamsHandler>("CamsHandler");
    registry.add<LevelHandler>("LevelHandler");
    registry.add<NewBehaviourScript>("NewBehaviourScript");
    // Checkpoint missions.
    registry.add<truckstop>("truckstop");
    // The class, not the member of truckstop with the same name, which is an object handle. The
    // same goes for light below, which in truckstop is a list of objects.
    registry.add<policeman>("policeman");
    registry.add<policestop>("policestop");
    registry.add<light>("light");
    registry.add<camerviewchange>("camerviewchange");
    registry.add<LookPlayer>("LookPlayer");
    // The groups follow use and not folders: GoalLine, ClockFace and DrivingOnly have their
    // headers under game/hud but are listed with the missions.
    registry.add<GoalLine>("GoalLine");
    registry.add<ClockFace>("ClockFace");
    registry.add<DestinationBeacon>("DestinationBeacon");
    registry.add<OnFootMarks>("OnFootMarks");
    registry.add<DrivingOnly>("DrivingOnly");
    registry.add<enter>("enter");
    // Mission progress, hazards and movers.
    registry.add<GameWin>("GameWin");
    registry.add<characterCollider>("characterCollider");
    registry.add<parkingbar>("parkingbar");
    registry.add<carhealth>("carhealth");
    registry.add<gameover>("gameover");
    registry.add<gameoverTrigger>("gameoverTrigger");
    // This name and the next differ by a final 1. They belong to two classes, so a swapped string
    // would compile and bind the wrong one.
    registry.add<CapsuleManController1>("CapsuleManController1");
    registry.add<CapsuleManController>("CapsuleManController");
    registry.add<charactercontroller>("charactercontroller");
    // Fights: the rig kit's damage handler and touch input with the game's own steps.
    registry.extend<DamageHandler, engine::DamageHandler>("DamageHandler");
    // Unqualified, the name means the game's class; the kit's class of the same name needs
    // engine:: in front. Both arguments are required, and one string covers the pair.
    registry.extend<MobileTouchInput, engine::MobileTouchInput>("MobileTouchInput");
    registry.add<healthcontroller>("healthcontroller");
    registry.add<EnemyGunner>("EnemyGunner");
    // Has no update(): its work happens in onEnable(), each time it is enabled.
    registry.add<StagePlace>("StagePlace");
    registry.add<DriveStart>("DriveStart");
    registry.add<PassContacts>("PassContacts");
    registry.add<CartRide>("CartRide");
    // What the player is told of a fight and of a level's stages.
    registry.add<HitMarker>("HitMarker");
    registry.add<TargetHealth>("TargetHealth");
    registry.add<HitEdge>("HitEdge");
    registry.add<EnemiesLeft>("EnemiesLeft");
    registry.add<StageNote>("StageNote");
}

}  // namespace game
