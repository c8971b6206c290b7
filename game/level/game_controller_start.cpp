// Level set-up: the chosen level's objects, arrows, cameras, controls, vehicle and clock.
#include <string>

#include "engine/kits/rig/rig.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/service.h"
#include "engine/runtime/world.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

// Brings the gameplay scene from its loaded state to a playable level. It looks up scene objects
// by name, keeps them in the shared GameManager, switches the level roots and cameras off, and
// then turns on what the current level and chosen vehicle need. The order matters: the lookups
// feed the later steps, and OnStartLevel comes after the hiding and the flag resets because it
// undoes part of both. In game mode 1 it also sets the time limit and releases the countdown that
// TimeHandler steps each frame. The control scheme comes last, from the stored preference.
void GameController::start() {
    GameManager& gm = GameManager::Instance();

    // 1.
    engine::Instance<GameController>::publish(*this);
    world().device().multiTouchEnabled = true;
    Player.setActive(true);

    // 2.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Resume);

    // 3.
    applyLevelStartTable();

    // 4. The clock and the pause button stay invisible until OnStartLevel shows them.
    find("TimerText").get<engine::MeshRenderer>().enabled = false;
    find("TimerBg").get<engine::MeshRenderer>().enabled = false;
    GameObject pauseBtn = find("PauseBtn");
    pauseBtn.get<engine::MeshRenderer>().enabled = false;
    pauseBtn.get<engine::Button>().enabled = false;

    // 5.
    gm.b_IsDialogOpened = false;
    gm.b_GearBoxFlag1 = false;
    gm.b_GearBoxFlag2 = false;
    gm.b_HeadLightStatus = false;
    gm.i_AcceleratorValue = 0;
    // TimeHandler returns early while this is false, so no time is lost during set-up;
    // OnStartLevel sets it to true.
    gm.b_IsTimeEnable = false;
    // A leftover true would also keep TimeHandler from counting, even with the clock enabled.
    gm.b_IsGameOver = false;

    // 6.
    GetLevels();
    // Needs the handles GetLevels has just stored, and must come before OnStartLevel, or it would
    // switch the chosen level off again.
    SetLevels();
    carControl();
    controlSetting();
    // Re-arms the one-time part of OnStartLevel. Left true, that call would skip the time limit
    // and keep the clock and pause button hidden.
    start_ = false;

    // 7.
    world().clock().setFixedDeltaTime(0.03f);

    // 8.
    if (gm.i_GameMode == 1)
        OnStartLevel();
    else
        gm.go_Timer.setActive(false);

    // 9.
    SteeringWheel.setActive(false);
    // 0 selects the wheel and any other value the buttons. The chosen method writes its own value
    // back, so a stored 5 would become 1.
    if (world().prefs().getInt("Steering") == 0)
        SteeringControl();
    else
        ButtonControl();

    // 10.
    if (auto* ads = MobAdsNetwork::instance()) {
        ads->HideBanner();
        AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Banner, "Hide Banner");
    }

    // 11.
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GamePlayStartWithLevel,
                                 "Level = " + std::to_string(gm.i_CurrentLevel));
}

// Levels 1 to 5 use arrow index level + 3, level 6 uses three arrows (9 to 11), and levels 7 and 8
// use level + 5, so level 8 lights arrow 13. The list therefore needs at least 14 entries. Other
// level numbers change nothing.
void GameController::applyLevelStartTable() {
    switch (GameManager::Instance().i_CurrentLevel) {
        case 1:
            arrow.at(4).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        case 2:
            arrow.at(5).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        case 3:
            arrow.at(6).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        case 4:
            arrow.at(7).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            find("AdvancedPlayerMobile").get<engine::DamageHandler>().maxHealth = 25;
            break;
        case 5:
            arrow.at(8).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        case 6:
            // The one case that leaves root alone: this level is played at the gun, and root
            // belongs to the set that pause hides and resume shows in that view.
            arrow.at(9).setActive(true);
            arrow.at(10).setActive(true);
            arrow.at(11).setActive(true);
            btn.setActive(false);
            AdditionalCamera.setActive(true);
            AdditionalCamera.get<engine::Camera>().farClipPlane = 250;
            break;
        case 7:
            arrow.at(12).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        case 8:
            arrow.at(13).setActive(true);
            root.setActive(false);
            btn.setActive(false);
            break;
        default:
            break;
    }
}

// Handles go into the shared state and not into this object, so other code, such as
// ShowNewLevelInstructions, can switch the same roots. The strings must match the scene's object
// names exactly.
void GameController::GetLevels() {
    GameManager& gm = GameManager::Instance();
    gm.go_Level1 = find("Level1");
    gm.go_Level2 = find("Level2");
    gm.go_Level3 = find("Level3");
    gm.go_Level4 = find("Level4");
    gm.go_Level5 = find("Level5");
    gm.go_Level6 = find("Level6");
    gm.go_Level7 = find("Level7");
    gm.go_Level8 = find("Level8");
    gm.go_Level9 = find("Level9");
    gm.go_Level10 = find("Level10");
    gm.go_Level51 = find("Level51");
    gm.go_Level71 = find("Level71");
    gm.go_Level72 = find("Level72");
    gm.go_Level81 = find("Level81");
    gm.go_Level82 = find("Level82");
    gm.go_Level91 = find("Level91");
    gm.go_Level92 = find("Level92");
    gm.go_Level93 = find("Level93");
    gm.go_SpeedText = find("BusSpeed");
    gm.go_Mission = find("CurrentMission");
    gm.go_MissionImage = find("BgMission");
    // The same object levelSixSetUp looks up again by name to turn its camera component off.
    gm.go_MainCamera = find("DrvMainCamera");
    gm.go_Level1Camera = find("CameraLevel1");
    gm.go_Level2Camera = find("CameraLevel2");
    gm.go_Level3Camera = find("CameraLevel3");
    gm.go_Level4Camera = find("CameraLevel4");
    gm.go_Level5Camera = find("CameraLevel5");
    gm.go_Level6Camera = find("CameraLevel6");
    gm.go_Level7Camera = find("CameraLevel7");
    gm.go_HudCamera = find("hudCamera");
    // Also the clock's background, whose renderer start hides. Outside game mode 1 the whole
    // object is deactivated instead.
    gm.go_Timer = find("TimerBg");
}

void GameController::SetLevels() {
    GameManager& gm = GameManager::Instance();
    for (GameObject level : {gm.go_Level1, gm.go_Level2, gm.go_Level3, gm.go_Level4, gm.go_Level5,
                             gm.go_Level6, gm.go_Level7, gm.go_Level8, gm.go_Level9, gm.go_Level10})
        level.setActive(false);
    // No later step of start turns these seven back on; controlSetting works on go_MainCamera,
    // which is not in this list.
    for (GameObject camera : {gm.go_Level1Camera, gm.go_Level2Camera, gm.go_Level3Camera, gm.go_Level4Camera,
                              gm.go_Level5Camera, gm.go_Level6Camera, gm.go_Level7Camera})
        camera.setActive(false);
    // Sub-roots of levels 5, 7, 8 and 9. OnStartLevel activates main roots only, so these are
    // still off when start returns.
    for (GameObject sub : {gm.go_Level51, gm.go_Level71, gm.go_Level72, gm.go_Level81, gm.go_Level82,
                           gm.go_Level91, gm.go_Level92, gm.go_Level93})
        sub.setActive(false);
}

void GameController::carControl() {
    GameManager& gm = GameManager::Instance();
    if (gm.i_GameMode != 1) return;
    // OnStartLevel shows the button again afterwards; calling carControl later in a level would
    // leave it unseen.
    find("PauseBtn").get<engine::MeshRenderer>().enabled = false;
    // Four choices share two vehicles: 1 and 2 use Playerz[0], 3 and 4 use Playerz[1], and the
    // colour tells each pair apart. Any other number activates no vehicle here.
    switch (gm.bus_Number) {
        case 1:
            Playerz.at(0).setActive(true);
            find("carMesh001").get<engine::MeshRenderer>().materials.at(0) = engine::Color(1, 0, 0, 1);
            break;
        case 2:
            Playerz.at(0).setActive(true);
            find("carMesh001").get<engine::MeshRenderer>().materials.at(0) =
                engine::Color(0.14f, 0.18f, 0, 1);
            break;
        case 3:
            Playerz.at(1).setActive(true);
            // On this model the colour goes into material index 8, against index 0 on carMesh001,
            // so a mesh with fewer than nine materials does not fit.
            find("Car_Body").get<engine::MeshRenderer>().materials.at(8) = engine::Color(0, 0, 1, 1);
            break;
        case 4:
            Playerz.at(1).setActive(true);
            find("Car_Body").get<engine::MeshRenderer>().materials.at(8) =
                engine::Color(1, 0.9215686f, 0.0156863f, 1);
            break;
        default:
            break;
    }
}

// Levels 3 and 5 to 10 activate the main camera object. Levels 1, 2 and 4 leave it in the state
// the scene gave it.
void GameController::controlSetting() {
    GameManager& gm = GameManager::Instance();
    switch (gm.i_CurrentLevel) {
        case 3:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            gm.go_MainCamera.setActive(true);
            break;
        case 5:
            gm.go_MainCamera.setActive(true);
            log("Camera Disable");
            break;
        case 4:
            log("move to car >>");
            break;
        default:
            break;
    }
}

void GameController::OnStartLevel() {
    GameManager& gm = GameManager::Instance();
    // The clock and buttons are set once per start. A second call skips this block and only
    // repeats the level activation below, so it cannot refill the time.
    if (!start_) {
        find("TimerText").get<engine::MeshRenderer>().enabled = true;
        find("TimerBg").get<engine::MeshRenderer>().enabled = true;
        GameObject pauseBtn = find("PauseBtn");
        pauseBtn.get<engine::MeshRenderer>().enabled = true;
        pauseBtn.get<engine::Button>().enabled = true;
        // Time limits in minutes and seconds.
        switch (gm.i_CurrentLevel) {
            case 1:
                // Drawn first as 0:59: with f_Miliseconds at 0, TimeHandler's first update finds
                // no seconds left, takes the minute and sets seconds to 59.
                gm.f_Munites = 1, gm.f_Seconds = 0;
                break;
            case 2:
                gm.f_Munites = 2, gm.f_Seconds = 30;
                break;
            case 3:
                gm.f_Munites = 2, gm.f_Seconds = 20;
                break;
            case 4:
                gm.f_Munites = 1, gm.f_Seconds = 40;
                break;
            case 5:
                gm.f_Munites = 2, gm.f_Seconds = 10;
                break;
            case 6:
                gm.f_Munites = 2, gm.f_Seconds = 0;
                break;
            case 7:
                gm.f_Munites = 1, gm.f_Seconds = 0;
                break;
            case 8:
                gm.f_Munites = 3, gm.f_Seconds = 20;
                break;
            case 9:
                gm.f_Munites = 2, gm.f_Seconds = 30;
                break;
            case 10:
                gm.f_Munites = 2, gm.f_Seconds = 10;
                break;
            default:
                break;
        }
        // Outside 1 to 10 neither the limit nor this counter is touched, so the clock would run on
        // from the values already in the shared state.
        if (gm.i_CurrentLevel >= 1 && gm.i_CurrentLevel <= 10) gm.f_Miliseconds = 0;
        gm.b_IsTimeEnable = true;
        gm.b_IsDialogOpened = false;
        start_ = true;
    }
    // The two numbers are joined as text, not added: level 3 logs "33" and level 10 logs "1010".
    log(std::to_string(gm.i_CurrentLevel) + std::to_string(gm.i_CurrentLevel));
    // Activates the root of levels 1 to 8, the same range as kLevelsToPlay. Level 6 goes through
    // its own set-up, which activates its root at the end.
    switch (gm.i_CurrentLevel) {
        case 1:
            gm.go_Level1.setActive(true);
            break;
        case 2:
            gm.go_Level2.setActive(true);
            break;
        case 3:
            gm.go_Level3.setActive(true);
            break;
        case 4:
            gm.go_Level4.setActive(true);
            break;
        case 5:
            gm.go_Level5.setActive(true);
            break;
        case 6:
            levelSixSetUp();
            break;
        case 7:
            gm.go_Level7.setActive(true);
            break;
        case 8:
            gm.go_Level8.setActive(true);
            break;
        default:
            break;
    }
}

// The officer shoots from a parked sedan.
void GameController::levelSixSetUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    bar.setActive(true);
    // Anything but 1 makes PauseBtnUp and ResumeBtnUp handle the gun view: bar, crosshair and root
    // in place of the driving canvas.
    gm.second = 2.0f;
    Player.setActive(true);
    // 2.
    GameObject sedan = find("Model_Sedan");
    // A kinematic body is not moved by forces or collisions, so the sedan keeps the pose set below
    // while it carries the officer.
    sedan.get<engine::Rigidbody>().isKinematic = true;
    auto& vehicle = sedan.get<engine::VehicleController>();
    // Volume and pitch limits all go to 0, the minimum as well as the maximum, so engine sound
    // cannot fall back to an idle level.
    vehicle.maxBrakeVolume = 0;
    vehicle.maxCrashVolume = 0;
    vehicle.maxEngineVolume = 0;
    vehicle.minEngineVolume = 0;
    vehicle.maxEnginePitch = 0;
    vehicle.minEnginePitch = 0;
    // 3.
    sedan.transform().setLocalPosition({1468.7f, 12.9f, -333.8f});
    sedan.transform().setLocalEulerAngles({0, -87, 0});
    // 4.
    find("DrvMainCamera").get<engine::Camera>().enabled = false;
    // Only components are disabled here and on the camera above; both objects stay as active as
    // they were, including the camera object that controlSetting activated for this level.
    DrvCanvas.get<engine::Canvas>().enabled = false;
    // 5.
    GameObject officer = find("AdvancedPlayerMobile");
    GameObject gun = find("PickupMachinegun");
    // Parent first, then pose: the local values are offsets from the sedan, so officer and gun
    // share one spot in it and follow it if it is placed elsewhere.
    for (GameObject o : {officer, gun}) {
        o.transform().setParent(sedan);
        o.transform().setLocalPosition({-0.517f, 0.841f, -1.1f});
        o.transform().setLocalEulerAngles({-0.21f, 0, 0.078f});
    }
    // 6.
    officer.get<engine::Crosshair>().enabled = true;
    gm.go_Level6.setActive(true);
}

// Exactly one of Steering and Buttons is active after either method, and it is Buttons while the
// wheel is in use. ButtonControl mirrors every line, so a change here needs its counterpart there.
void GameController::SteeringControl() {
    Player.get<engine::VehicleController>().useSteeringWheel = true;
    Steering.setActive(false);
    Buttons.setActive(true);
    world().prefs().setInt("Steering", 0);
}

void GameController::ButtonControl() {
    Player.get<engine::VehicleController>().useSteeringWheel = false;
    Steering.setActive(true);
    Buttons.setActive(false);
    // Stored at once, so the next start reads 1 and comes back to this method.
    world().prefs().setInt("Steering", 1);
}

}  // namespace game
