#include "game/level/game_controller.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/tween.h"
#include "game/frontend/sounds_manager.h"
#include "game/missions/arrow_handler.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
struct Statics {
    engine::Handle<GameController> instance;
};
}  // namespace

GameController* GameController::instance() {
    auto& h = engine::World::current().runLocal<Statics>().instance;
    return h.alive() ? &h.get() : nullptr;
}

void GameController::start() {
    GameManager& gm = GameManager::Instance();

    // 1.
    world().runLocal<Statics>().instance = *this;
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
    gm.b_IsTimeEnable = false;
    gm.b_IsGameOver = false;

    // 6.
    GetLevels();
    SetLevels();
    carControl();
    controlSetting();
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
        default: break;
    }
}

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
    gm.go_MainCamera = find("DrvMainCamera");
    gm.go_Level1Camera = find("CameraLevel1");
    gm.go_Level2Camera = find("CameraLevel2");
    gm.go_Level3Camera = find("CameraLevel3");
    gm.go_Level4Camera = find("CameraLevel4");
    gm.go_Level5Camera = find("CameraLevel5");
    gm.go_Level6Camera = find("CameraLevel6");
    gm.go_Level7Camera = find("CameraLevel7");
    gm.go_HudCamera = find("hudCamera");
    gm.go_Timer = find("TimerBg");
}

void GameController::SetLevels() {
    GameManager& gm = GameManager::Instance();
    for (GameObject level : {gm.go_Level1, gm.go_Level2, gm.go_Level3, gm.go_Level4, gm.go_Level5, gm.go_Level6,
                             gm.go_Level7, gm.go_Level8, gm.go_Level9, gm.go_Level10})
        level.setActive(false);
    for (GameObject camera : {gm.go_Level1Camera, gm.go_Level2Camera, gm.go_Level3Camera, gm.go_Level4Camera,
                              gm.go_Level5Camera, gm.go_Level6Camera, gm.go_Level7Camera})
        camera.setActive(false);
    for (GameObject sub : {gm.go_Level51, gm.go_Level71, gm.go_Level72, gm.go_Level81, gm.go_Level82, gm.go_Level91,
                           gm.go_Level92, gm.go_Level93})
        sub.setActive(false);
}

void GameController::carControl() {
    GameManager& gm = GameManager::Instance();
    if (gm.i_GameMode != 1) return;
    find("PauseBtn").get<engine::MeshRenderer>().enabled = false;
    switch (gm.bus_Number) {
        case 1:
            Playerz.at(0).setActive(true);
            find("carMesh001").get<engine::MeshRenderer>().materials.at(0) = engine::Color(1, 0, 0, 1);
            break;
        case 2:
            Playerz.at(0).setActive(true);
            find("carMesh001").get<engine::MeshRenderer>().materials.at(0) = engine::Color(0.14f, 0.18f, 0, 1);
            break;
        case 3:
            Playerz.at(1).setActive(true);
            find("Car_Body").get<engine::MeshRenderer>().materials.at(8) = engine::Color(0, 0, 1, 1);
            break;
        case 4:
            Playerz.at(1).setActive(true);
            find("Car_Body").get<engine::MeshRenderer>().materials.at(8) =
                engine::Color(1, 0.9215686f, 0.0156863f, 1);
            break;
        default: break;
    }
}

void GameController::controlSetting() {
    GameManager& gm = GameManager::Instance();
    switch (gm.i_CurrentLevel) {
        case 3:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: gm.go_MainCamera.setActive(true); break;
        case 5:
            gm.go_MainCamera.setActive(true);
            log("Camera Disable");
            break;
        case 4: log("move to car >>"); break;
        default: break;
    }
}

void GameController::OnStartLevel() {
    GameManager& gm = GameManager::Instance();
    if (!start_) {
        find("TimerText").get<engine::MeshRenderer>().enabled = true;
        find("TimerBg").get<engine::MeshRenderer>().enabled = true;
        GameObject pauseBtn = find("PauseBtn");
        pauseBtn.get<engine::MeshRenderer>().enabled = true;
        pauseBtn.get<engine::Button>().enabled = true;
        // Time limits in minutes and seconds.
        switch (gm.i_CurrentLevel) {
            case 1: gm.f_Munites = 1, gm.f_Seconds = 0; break;
            case 2: gm.f_Munites = 2, gm.f_Seconds = 30; break;
            case 3: gm.f_Munites = 2, gm.f_Seconds = 20; break;
            case 4: gm.f_Munites = 1, gm.f_Seconds = 40; break;
            case 5: gm.f_Munites = 2, gm.f_Seconds = 10; break;
            case 6: gm.f_Munites = 2, gm.f_Seconds = 0; break;
            case 7: gm.f_Munites = 1, gm.f_Seconds = 0; break;
            case 8: gm.f_Munites = 3, gm.f_Seconds = 20; break;
            case 9: gm.f_Munites = 2, gm.f_Seconds = 30; break;
            case 10: gm.f_Munites = 2, gm.f_Seconds = 10; break;
            default: break;
        }
        if (gm.i_CurrentLevel >= 1 && gm.i_CurrentLevel <= 10) gm.f_Miliseconds = 0;
        gm.b_IsTimeEnable = true;
        gm.b_IsDialogOpened = false;
        start_ = true;
    }
    log(std::to_string(gm.i_CurrentLevel) + std::to_string(gm.i_CurrentLevel));
    switch (gm.i_CurrentLevel) {
        case 1: gm.go_Level1.setActive(true); break;
        case 2: gm.go_Level2.setActive(true); break;
        case 3: gm.go_Level3.setActive(true); break;
        case 4: gm.go_Level4.setActive(true); break;
        case 5: gm.go_Level5.setActive(true); break;
        case 6: levelSixSetUp(); break;
        case 7: gm.go_Level7.setActive(true); break;
        case 8: gm.go_Level8.setActive(true); break;
        default: break;
    }
}

// The officer shoots from a parked sedan.
void GameController::levelSixSetUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    bar.setActive(true);
    gm.second = 2.0f;
    Player.setActive(true);
    // 2.
    GameObject sedan = find("Model_Sedan");
    sedan.get<engine::Rigidbody>().isKinematic = true;
    auto& vehicle = sedan.get<engine::VehicleController>();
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
    DrvCanvas.get<engine::Canvas>().enabled = false;
    // 5.
    GameObject officer = find("AdvancedPlayerMobile");
    GameObject gun = find("PickupMachinegun");
    for (GameObject o : {officer, gun}) {
        o.transform().setParent(sedan);
        o.transform().setLocalPosition({-0.517f, 0.841f, -1.1f});
        o.transform().setLocalEulerAngles({-0.21f, 0, 0.078f});
    }
    // 6.
    officer.get<engine::Crosshair>().enabled = true;
    gm.go_Level6.setActive(true);
}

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
    world().prefs().setInt("Steering", 1);
}

// ---- the clock ----------------------------------------------------------------------------------------

void GameController::update() {
    GameManager& gm = GameManager::Instance();

    // 1. Offer window: the last 30 seconds. In the last second the offer and the pause button stay in
    //    view but no longer react.
    if (gm.f_Munites == 0 && gm.f_Seconds < 30 && gm.b_IsTimeEnable) {
        WatchVideoBtn.setActive(true);
        if (gm.f_Seconds == 1) {
            WatchVideoBtn.get<engine::Button>().enabled = false;
            PauseButton.get<engine::Button>().enabled = false;
        }
    } else {
        WatchVideoBtn.setActive(false);
    }

    // 2. Zero detection. The display shows 0:0 a whole second before the clock's own zero test would fire,
    //    so time-over opens here, at 0:0.
    if (gm.f_Munites == 0 && gm.f_Seconds == 0 && gm.b_IsTimeEnable) {
        log("aya");
        gm.b_IsTimeEnable = false;
        if (gm.gamewin || gm.pause || gm.crash || gm.gameover) return;
        find("PauseBtn").get<engine::Button>().enabled = false;
        ShowTimeOver();
    }
}

void GameController::ShowTimeOver() { openFailureDialog(Failure::TimeOver); }

// Time-over, game-over and level-over share their steps. Only time-over stops the clock; the other two
// also switch the dashboard canvas off, and each has its own dialog and event.
void GameController::openFailureDialog(Failure kind) {
    GameManager& gm = GameManager::Instance();

    // 1.
    world().device().multiTouchEnabled = false;
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::LevelFail);

    // 2.
    hideControlsOfMode();

    // 3.
    cambtn.setActive(false);
    log("1");
    if (kind == Failure::TimeOver) {
        gm.b_IsTimeEnable = false;
        // The level is lost on time: a completion that comes in late must not open the level-complete
        // dialog over this one, nor unlock the next level.
        gm.b_IsGameOver = true;
    }

    // 4.
    hideClockAndPauseButton();
    if (kind != Failure::TimeOver) find("DrvCanvas").get<engine::Canvas>().enabled = false;

    // 5.
    map.setActive(false);
    Player.setActive(false);
    GamePlayAllData.setActive(false);

    // 6. The dialog is authored out of view; it slides in and the world behind it runs on.
    const char* dialog = kind == Failure::TimeOver   ? "TimeOverDialog"
                         : kind == Failure::GameOver ? "GameOverDialog"
                                                     : "LevelOverDialog";
    engine::tween::moveLocalX(find(dialog), 0.f, 0.5f)
        .ease(engine::Ease::OutQuad)
        .onComplete(*this, "DisableTimeScale");

    // 7.
    if (kind == Failure::TimeOver)
        AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::TimeOver);
    else
        AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelFailed,
                                     "=" + std::to_string(gm.i_CurrentLevel));

    // 8.
    startRoutine(AdsDelay(), "AdsDelay");

    // 9.
    AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial, "Level_Failed");
}

void GameController::hideControlsOfMode() {
    GameManager& gm = GameManager::Instance();
    if (gm.second != 1.0f) {
        bar.setActive(false);
        // In levels 5 and 6 the officer rides with the vehicle that the dialogs hide.
        if (gm.i_CurrentLevel != 5 && gm.i_CurrentLevel != 6)
            find("AdvancedPlayerMobile").get<engine::Crosshair>().enabled = false;
        root.setActive(false);
    } else {
        btn.setActive(false);
        DrvCanvas.get<engine::Canvas>().enabled = false;
        PauseButton.transform().setLocalScale({0, 0, 0});
    }
}

void GameController::hideClockAndPauseButton() {
    find("TimerText").get<engine::MeshRenderer>().enabled = false;
    find("TimerBg").get<engine::MeshRenderer>().enabled = false;
    GameObject pauseBtn = find("PauseBtn");
    pauseBtn.get<engine::MeshRenderer>().enabled = false;
    pauseBtn.get<engine::Button>().enabled = false;
}

engine::Routine GameController::AdsDelay() {
    // 1.
    DrvCamera.setActive(true);
    DrvCamera.get<engine::Camera>().enabled = true;
    // 2.
    co_await engine::seconds(1.f);
    // 3.
    if (auto* ads = MobAdsNetwork::instance()) ads->ShowInterstitial();
}

void GameController::EnableTimeScale() { world().clock().setTimeScale(0); }

void GameController::DisableTimeScale() { world().clock().setTimeScale(1); }

// ---- failure dialogs ----------------------------------------------------------------------------------

void GameController::ShowGameOverDialog() {
    GameManager& gm = GameManager::Instance();
    if (gm.gamewin) return;
    if (!gm.b_IsTimeEnable) {
        PauseDialog.setActive(false);
        gm.b_IsTimeEnable = true;
        gm.gameover = true;
    }
    openFailureDialog(Failure::GameOver);
}

void GameController::ShowLevelOverDialog() {
    GameManager& gm = GameManager::Instance();
    if (gm.gamewin || !gm.b_IsTimeEnable) {
        PauseDialog.setActive(false);
        gm.b_IsTimeEnable = true;
        gm.gameover = true;
        ShowGameOverDialog();
        return;
    }
    openFailureDialog(Failure::LevelOver);
}

// ---- the way to a win -----------------------------------------------------------------------------------

void GameController::ShowAnimation() {
    GameManager& gm = GameManager::Instance();
    auto play = [this](const char* animated) { find(animated).get<engine::Animation>().play(); };
    auto timeScaleOne = [this] { world().clock().setTimeScale(1); };

    // 1.
    map.setActive(false);
    find("DrvCanvas").get<engine::Canvas>().enabled = false;
    gm.go_HudCamera.setActive(false);

    // 2. The cut-scene: a level camera instead of the driving camera, and an animated scene.
    switch (gm.i_CurrentLevel) {
        case 1:
            log("666");
            gm.go_Level1Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Agent With Soldier");
            break;
        case 2:
            gm.go_Level2Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Ice cream Cycle With Baby");
            break;
        case 3:
            gm.go_Level1Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Agent With Soldier");
            break;
        case 4:
            log("ssss");
            gm.go_Level4Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            play("Ice cream Cycle With Baby");
            break;
        case 5:
            log("************************************");
            gm.go_Level5Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            play("Ice cream Cycle With Baby");
            break;
        case 6:
            log("awa");
            gm.go_Level6Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Ice cream Cycle With Baby");
            break;
        case 7:
            gm.go_Level2Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Agent With Soldier");
            break;
        case 8:
            switch (gm.i) {
                case 1:
                    gm.go_Level6Camera.setActive(true);
                    gm.go_MainCamera.setActive(false);
                    timeScaleOne();
                    play("Ice cream Cycle With Baby");
                    break;
                case 2:
                    gm.go_Level4Camera.setActive(true);
                    gm.go_MainCamera.setActive(false);
                    timeScaleOne();
                    play("Ice cream Cycle With Baby");
                    break;
                case 3:
                    gm.go_Level3Camera.setActive(true);
                    gm.go_MainCamera.setActive(false);
                    timeScaleOne();
                    play("Ice cream Cycle With Baby");
                    break;
                default: break;
            }
            break;
        case 9:
            gm.go_Level6Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Milk Animation");
            break;
        case 10:
            gm.go_Level5Camera.setActive(true);
            gm.go_MainCamera.setActive(false);
            timeScaleOne();
            play("Milk Animation");
            break;
        default: return;
    }

    // 3. Every call has its own routine; a second one finds the dialog already opened.
    startRoutine(DialogTimer(), "DialogTimer");
}

engine::Routine GameController::DialogTimer() {
    const int level = GameManager::Instance().i_CurrentLevel;
    auto timeScaleOne = [this] { world().clock().setTimeScale(1); };
    switch (level) {
        case 1: {
            co_await engine::seconds(4.f);
            GameManager::Instance().go_HudCamera.setActive(true);
            ShowLevelCompleteDialog();
            break;
        }
        case 2:
        case 4:
        case 5:
        case 6:
        case 7: {
            co_await engine::seconds(4.f);
            timeScaleOne();
            GameManager::Instance().go_HudCamera.setActive(true);
            ShowLevelCompleteDialog();
            break;
        }
        case 3: {
            co_await engine::seconds(4.f);
            timeScaleOne();
            GameManager& gm = GameManager::Instance();
            gm.go_HudCamera.setActive(true);
            gm.go_Level1Camera.setActive(false);
            ShowLevelCompleteDialog();
            break;
        }
        case 8: {
            co_await engine::seconds(4.f);
            timeScaleOne();
            levelEightStageStep();
            break;
        }
        case 9: {
            co_await engine::seconds(6.5f);
            timeScaleOne();
            GameManager& gm = GameManager::Instance();
            gm.go_Level6Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            Playerz.at(0).get<ArrowHandler>().enabled = true;
            find("Model_Trucks_Flatbed").get<engine::Rigidbody>().isKinematic = false;
            gm.go_HudCamera.setActive(true);
            if (gm.check) {
                log("gggg");
                ShowLevelCompleteDialog();
            }
            break;
        }
        case 10: {
            co_await engine::seconds(6.5f);
            timeScaleOne();
            GameManager& gm = GameManager::Instance();
            gm.go_Level5Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            Playerz.at(0).get<ArrowHandler>().enabled = true;
            if (gm.check) {
                log("gggg");
                ShowLevelCompleteDialog();
            }
            break;
        }
        default: break;
    }
}

// Level 8 is played in three stages: the first two cut-scenes hand the truck back to the player with the
// next part of the level shown, the third ends the game. Each stage is keyed on the stage counter that
// the one before it set.
void GameController::levelEightStageStep() {
    GameManager& gm = GameManager::Instance();
    if (gm.i == 1) {
        gm.go_Level6Camera.setActive(false);
        gm.go_MainCamera.setActive(true);
        gm.go_Level81.setActive(true);
        gm.go_Level8.setActive(false);
        gm.i = 2;
        resumeLevelEightStage();
    } else if (gm.i == 2) {
        gm.go_Level4Camera.setActive(false);
        gm.go_MainCamera.setActive(true);
        gm.go_Level82.setActive(true);
        gm.go_Level81.setActive(false);
        gm.i = 3;
        resumeLevelEightStage();
    } else if (gm.a == 3) {
        gm.go_HudCamera.setActive(true);
        ShowLevelCompleteDialog();
    }
}

void GameController::resumeLevelEightStage() {
    GameManager& gm = GameManager::Instance();
    find("DrvCanvas").get<engine::Canvas>().enabled = true;
    gm.b_IsTimeEnable = true;
    GameObject truck = find("Model_Truck");
    truck.get<ArrowHandler>().enabled = true;
    truck.get<engine::Rigidbody>().isKinematic = false;
    gm.go_HudCamera.setActive(true);
}

void GameController::ShowLevelCompleteDialog() {
    GameManager& gm = GameManager::Instance();
    const int level = gm.i_CurrentLevel;

    // 1. A win overrides a failure dialog and a stopped clock.
    if (gm.gameover || !gm.b_IsTimeEnable) {
        PauseDialog.setActive(false);
        gm.gameover = false;
        gm.b_IsTimeEnable = true;
    }

    // 2.
    world().device().multiTouchEnabled = false;
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::LevelComplete);

    // 3.
    hideControlsOfMode();

    // 4. One dialog per scene, and none once the clock has run out.
    if (win || gm.b_IsGameOver) {
        win = true;
        return;
    }

    // 5.
    log("2");
    hideClockAndPauseButton();
    map.setActive(false);

    // 6.
    switch (level) {
        case 1:
            gm.go_Level1Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            break;
        case 2:
            gm.go_Level2Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            break;
        case 3: gm.go_MainCamera.setActive(true); break;
        case 4:
            gm.go_Level4Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            break;
        case 5:
            gm.go_Level5Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            gm.go_Level7Camera.setActive(false);
            gm.go_MainCamera.setActive(true);
            break;
        default: break;
    }

    // 7.
    gm.go_HudCamera.setActive(true);
    Player.setActive(false);
    GamePlayAllData.setActive(false);

    if (level == 8) {
        // 8. The last level: the game is complete; nothing to unlock or report.
        engine::tween::moveLocalX(find("GameCompleteDialog"), 0.f, 0.5f)
            .ease(engine::Ease::OutQuad)
            .onComplete(*this, "DisableTimeScale");
        startRoutine(AdsDelay(), "AdsDelay");
    } else {
        // 9.
        engine::tween::moveLocalX(find("LevelCompleteDialog"), 0.f, 0.5f)
            .ease(engine::Ease::OutQuad)
            .onComplete(*this, "DisableTimeScale");
        setFlag(world().prefs(), levelLockKey(level + 1), false);
        AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelCompleted,
                                     "=" + std::to_string(level));
        startRoutine(AdsDelay(), "AdsDelay");
        AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial,
                                        "Level Complete");
    }

    // 10.
    win = true;
}

// ---- briefing, free driving, rate link ----------------------------------------------------------------

void GameController::okbtn() {
    find("DrvCanvas").get<engine::Canvas>().enabled = true;
    engine::tween::moveLocal(GameManager::Instance().go_Mission, {-15.f, 0.f, 38.97f}, 0.5f)
        .ease(engine::Ease::OutQuad);
}

void GameController::FreeLevelUp() {
    GameManager::Instance().i_GameMode = 2;
    // A new scene never starts frozen.
    world().clock().setTimeScale(1);
    world().scenes().requestLoad(2);
}

void GameController::rateus() {
    const std::string packageId = world().settings().get("app.packageName");
    const std::string base = world().settings().get("store.appDetailsLink", "market://details");
    if (auto link = storeAppLink(base, packageId)) {
        world().device().openURL(*link);
        return;
    }
    std::string shown;  // the identifier as read, with anything unprintable masked
    for (unsigned char c : packageId) shown += std::isprint(c) ? static_cast<char>(c) : '?';
    log(fmt::format("rateus: the package identifier \"{}\" (setting app.packageName) is not a well-formed "
                    "package identifier; the store page is not opened",
                    shown));
}

bool isPackageIdentifier(std::string_view id) {
    int segments = 0;
    size_t begin = 0;
    while (true) {
        const size_t end = std::min(id.find('.', begin), id.size());
        std::string_view segment = id.substr(begin, end - begin);
        if (segment.empty()) return false;
        auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
        if (!ascii(segment[0]) || !std::isalpha(static_cast<unsigned char>(segment[0]))) return false;
        for (char c : segment)
            if (!ascii(c) || !(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        ++segments;
        if (end == id.size()) break;
        begin = end + 1;
    }
    return segments >= 2;
}

std::optional<std::string> storeAppLink(std::string_view base, std::string_view packageId) {
    if (!isPackageIdentifier(packageId)) return std::nullopt;
    std::string query;
    for (unsigned char c : packageId) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            query += static_cast<char>(c);
        else
            query += fmt::format("%{:02X}", c);
    }
    std::string link(base);
    link += base.find('?') == std::string_view::npos ? "?id=" : "&id=";
    return link + query;
}

// ---- pause and navigation ---------------------------------------------------------------------------

void GameController::PauseBtnUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Pause);
    // 2. A won or failed level gets only the ad.
    if (!gm.gameover && !gm.gamewin) {
        gm.pause = true;
        map.setActive(false);
        if (gm.second == 1.0f) {
            btn.setActive(false);
            DrvCanvas.get<engine::Canvas>().enabled = false;
        } else {
            bar.setActive(false);
            find("AdvancedPlayerMobile").get<engine::Crosshair>().enabled = false;
            root.setActive(false);
        }
        gm.b_IsDialogOpened = true;
        hideClockAndPauseButton();
        // The world runs on while the panel slides in, and freezes when it is in place.
        engine::tween::moveLocalX(find("PauseDialog"), 0.f, 0.5f)
            .ease(engine::Ease::OutQuad)
            .onComplete(*this, "EnableTimeScale");
        PauseDialog.setActive(true);
    }
    // 3.
    if (auto* ads = MobAdsNetwork::instance()) {
        ads->ShowInterstitial();
        AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial, "Pause");
    }
}

void GameController::ResumeBtnUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Resume);
    map.setActive(true);
    gm.pause = false;
    // 2.
    if (gm.second != 1.0f) {
        bar.setActive(true);
        find("AdvancedPlayerMobile").get<engine::Crosshair>().enabled = true;
        root.setActive(true);
    } else {
        btn.setActive(false);
        DrvCanvas.get<engine::Canvas>().enabled = true;
    }
    // 3.
    find("TimerText").get<engine::MeshRenderer>().enabled = true;
    find("TimerBg").get<engine::MeshRenderer>().enabled = true;
    gm.b_IsDialogOpened = false;
    GameObject pauseBtn = find("PauseBtn");
    pauseBtn.get<engine::Button>().enabled = true;
    pauseBtn.get<engine::MeshRenderer>().enabled = true;
    // 4.
    engine::tween::moveLocalX(find("PauseDialog"), 10.f, 0.f).ease(engine::Ease::OutQuad);
    PauseDialog.setActive(false);
    // 5.
    world().clock().setTimeScale(1);
}

void GameController::ReplayBtnUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    world().device().multiTouchEnabled = true;
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Resume);
    // 2.
    gm.replayReset();
    gm.b_IsDialogOpened = false;
    // 3.
    world().scenes().requestLoad(2);
    world().clock().setTimeScale(1);
    // 4.
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelRestarted,
                                 "=" + std::to_string(gm.i_CurrentLevel));
}

void GameController::NextLevelBtnUp() {
    engine::tween::moveLocalX(find("LevelCompleteDialog"), -8.f, 0.5f)
        .ease(engine::Ease::OutQuad)
        .onComplete(*this, "NextBtnActive");
    world().clock().setTimeScale(1);
}

void GameController::NextBtnActive() {
    GameManager::Instance().nextLevelReset();
    ShowNewLevelInstructions();
    world().scenes().requestLoad(1);
}

void GameController::ShowNewLevelInstructions() {
    GameManager& gm = GameManager::Instance();
    const GameObject roots[] = {gm.go_Level1, gm.go_Level2, gm.go_Level3, gm.go_Level4, gm.go_Level5,
                                gm.go_Level6, gm.go_Level7, gm.go_Level8, gm.go_Level9, gm.go_Level10};
    const int level = gm.i_CurrentLevel;
    if (level >= 1 && level <= 9) {
        roots[level - 1].setActive(false);
        roots[level].setActive(true);
    } else if (level == 10) {
        gm.go_Level10.setActive(false);
    }
    gm.i_CurrentLevel += 1;
    log("Here We Go");
}

void GameController::MenuBtnUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (auto* sounds = SoundsManager::instance()) {
        sounds->Play_Sound(SoundsLocation::Resume);
        sounds->Play_Sound(SoundsLocation::MainMenu);
    }
    // 2.
    gm.menuReset();
    world().clock().setTimeScale(1);
    // 3.
    Loading.setActive(true);
    GamePlayAllData.setActive(false);
    CurrentPlayer.setActive(false);
    // 4. The caption says whether an ad is on its way.
    const bool online = world().device().internetReachability() != engine::Reachability::NotReachable;
    LoadingAdText.setActive(online);
    LoadingText.setActive(!online);
    // 5.
    startRoutine(LoadingDelay(), "LoadingDelay");
}

engine::Routine GameController::LoadingDelay() {
    co_await engine::seconds(2.f);
    if (auto* ads = MobAdsNetwork::instance()) {
        ads->ShowInterstitial();
        AnalyticsPalvex::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::Interstitial, "Loading");
    }
    co_await engine::seconds(2.f);
    world().scenes().requestLoad(0);
}

void GameController::describe(engine::Describe<GameController>& d) {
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
        .finds({"TimerText", "TimerBg", "PauseBtn", "AdvancedPlayerMobile", "Model_Sedan", "PickupMachinegun",
                "DrvMainCamera", "Level1", "Level2", "Level3", "Level4", "Level5",
                "Level6", "Level7", "Level8", "Level9", "Level10", "Level51", "Level71", "Level72", "Level81",
                "Level82", "Level91", "Level92", "Level93", "BusSpeed", "CurrentMission", "BgMission",
                "CameraLevel1", "CameraLevel2", "CameraLevel3", "CameraLevel4", "CameraLevel5", "CameraLevel6",
                "CameraLevel7", "hudCamera", "TimeOverDialog", "GameOverDialog", "LevelOverDialog",
                "LevelCompleteDialog", "GameCompleteDialog", "DrvCanvas", "Agent With Soldier",
                "Ice cream Cycle With Baby", "Milk Animation", "Model_Truck", "Model_Trucks_Flatbed"})
        .findsOnceShown({"carMesh001", "Car_Body"});  // inside the vehicle models that carControl shows
    describeOffer(d);
}

}  // namespace game
