// The level driver's class contract: its published instance and what it tells the engine. Its work is
// in one source per area: game_controller_start.cpp (level set-up), game_controller_clock.cpp (the
// clock and time-over), game_controller_dialogs.cpp (the end-of-level dialogs and the way to a win) and
// game_controller_navigation.cpp (pause, resume and the ways out of a level).
#include "game/level/game_controller.h"

#include "engine/kits/ui/button.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/runtime/service.h"

namespace game {

// The pointer is good only for the scene it was fetched in: FreeLevelUp, for one, requests a scene
// load, after which a kept pointer would belong to the scene that went away. Fetch it again at
// each use and test for null first, as this class does with SoundsManager and RateUs.
GameController* GameController::instance() {
    return engine::Instance<GameController>::get();
}

// Pairs strings with members in one chain on d. The compiler checks each member pointer but none
// of the strings, so a renamed method or scene object needs its string changed by hand. Example:
// the dialog tweens pass "DisableTimeScale" to onComplete as text, the same text as the op here.
// The names in finds match those the methods give to find(): openFailureDialog picks
// "TimeOverDialog", "GameOverDialog" or "LevelOverDialog" by the kind of failure, and all three
// are listed. A new find() name belongs in that list too.
void GameController::describe(engine::Describe<GameController>& d) {
    // A typed ref names a component although the member is a plain GameObject; the methods then
    // fetch that component themselves, as AdsDelay does with the Camera of DrvCamera. The numbers
    // 2 and 14 go with the two vector members; DialogTimer reads Playerz.at(0) in levels 9 and 10,
    // which throws if that vector is empty. The field "start" maps to start_ because start is
    // already the name of a method. DrvCanvas and PauseDialog appear both as refs and in finds:
    // hideControlsOfMode uses the DrvCanvas member, while ShowAnimation looks the canvas up by
    // name.
    d.ref<engine::VehicleController>("Player", &GameController::Player)
        .ref("Playerz", &GameController::Playerz, 2)
        .ref("arrow", &GameController::arrow, 14)
        .ref("root", &GameController::root)
        .ref("btn", &GameController::btn)
        .ref("bar", &GameController::bar)
        .ref<engine::Camera>("AdditionalCamera", &GameController::AdditionalCamera)
        .ref("SteeringWheel", &GameController::SteeringWheel)
        .ref("Steering", &GameController::Steering)
        .ref("Buttons", &GameController::Buttons)
        .ref<engine::Canvas>("DrvCanvas", &GameController::DrvCanvas)
        .ref("map", &GameController::map)
        .ref("cambtn", &GameController::cambtn)
        .ref("PauseDialog", &GameController::PauseDialog)
        .ref<engine::Button>("PauseButton", &GameController::PauseButton)
        .ref("GamePlayAllData", &GameController::GamePlayAllData)
        .ref<engine::Camera>("DrvCamera", &GameController::DrvCamera)
        .ref("RFPSCamera", &GameController::RFPSCamera)
        .ref("CurrentPlayer", &GameController::CurrentPlayer)
        .ref("Loading", &GameController::Loading)
        .ref("LoadingAdText", &GameController::LoadingAdText)
        .ref("LoadingText", &GameController::LoadingText)
        .ref("CheckInternet", &GameController::CheckInternet)
        .ref("PermissionForAd", &GameController::PermissionForAd)
        .ref("youAreRewarded", &GameController::youAreRewarded)
        .ref<engine::Button>("WatchVideoBtn", &GameController::WatchVideoBtn)
        .field("start", &GameController::start_)
        .field("win", &GameController::win)
        .op("GetLevels", &GameController::GetLevels)
        .op("SetLevels", &GameController::SetLevels)
        .op("carControl", &GameController::carControl)
        .op("controlSetting", &GameController::controlSetting)
        .op("OnStartLevel", &GameController::OnStartLevel)
        .op("SteeringControl", &GameController::SteeringControl)
        .op("ButtonControl", &GameController::ButtonControl)
        .op("ShowTimeOver", &GameController::ShowTimeOver)
        .op("ShowGameOverDialog", &GameController::ShowGameOverDialog)
        .op("ShowLevelOverDialog", &GameController::ShowLevelOverDialog)
        .op("ShowAnimation", &GameController::ShowAnimation)
        .op("ShowLevelCompleteDialog", &GameController::ShowLevelCompleteDialog)
        .op("okbtn", &GameController::okbtn)
        .op("FreeLevelUp", &GameController::FreeLevelUp)
        .op("rateus", &GameController::rateus)
        .op("EnableTimeScale", &GameController::EnableTimeScale)
        .op("DisableTimeScale", &GameController::DisableTimeScale)
        .op("PauseBtnUp", &GameController::PauseBtnUp)
        .op("ResumeBtnUp", &GameController::ResumeBtnUp)
        .op("ReplayBtnUp", &GameController::ReplayBtnUp)
        .op("NextLevelBtnUp", &GameController::NextLevelBtnUp)
        .op("NextBtnActive", &GameController::NextBtnActive)
        .op("ShowNewLevelInstructions", &GameController::ShowNewLevelInstructions)
        .op("MenuBtnUp", &GameController::MenuBtnUp)
        .finds({"TimerText",
                "TimerBg",
                "PauseBtn",
                "AdvancedPlayerMobile",
                "Model_Sedan",
                "PickupMachinegun",
                "DrvMainCamera",
                "Level1",
                "Level2",
                "Level3",
                "Level4",
                "Level5",
                "Level6",
                "Level7",
                "Level8",
                "Level9",
                "Level10",
                "Level51",
                "Level71",
                "Level72",
                "Level81",
                "Level82",
                "Level91",
                "Level92",
                "Level93",
                "BusSpeed",
                "CurrentMission",
                "BgMission",
                "CameraLevel1",
                "CameraLevel2",
                "CameraLevel3",
                "CameraLevel4",
                "CameraLevel5",
                "CameraLevel6",
                "CameraLevel7",
                "hudCamera",
                "PauseDialog",
                "TimeOverDialog",
                "GameOverDialog",
                "LevelOverDialog",
                "LevelCompleteDialog",
                "GameCompleteDialog",
                "DrvCanvas",
                "Agent With Soldier",
                "Ice cream Cycle With Baby",
                "Milk Animation",
                "Model_Truck",
                "Model_Trucks_Flatbed"})
        .findsOnceShown({"carMesh001", "Car_Body"});  // inside the vehicle models that carControl shows
    // Passes the same d on, so the entries of the rewarded offer join this description instead of
    // forming a second one. Without this call none of them would be added here, since the chain
    // above names no offer method such as WatchVideo.
    describeOffer(d);
}

}  // namespace game
