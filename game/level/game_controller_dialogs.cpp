// The end of a level: the failure dialogs, the cut-scene and stages on the way to a win, the
// level-complete dialog; and the briefing, free-driving and rate buttons of the dialogs.
#include <string>

#include "engine/kits/rig/rig.h"
#include "engine/kits/ui/button.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/platform/store_links.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/tween.h"
#include "game/frontend/rate_us.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/missions/arrow_handler.h"
#include "game/services/analytics_palvex.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

// ---- failure dialogs ----------------------------------------------------------------------------------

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
    AnalyticsPalvex::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial,
                                    "Level_Failed");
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
    // The cut-scene: the level camera replaces the driving camera and an animated scene plays. Levels 4
    // and 5 leave the time scale as it is.
    enum TimeScale { SetOne, AsItIs };
    auto cutScene = [&](GameObject levelCamera, const char* animated, TimeScale timeScale = SetOne) {
        levelCamera.setActive(true);
        gm.go_MainCamera.setActive(false);
        if (timeScale == SetOne) world().clock().setTimeScale(1);
        find(animated).get<engine::Animation>().play();
    };

    // 1.
    map.setActive(false);
    find("DrvCanvas").get<engine::Canvas>().enabled = false;
    gm.go_HudCamera.setActive(false);

    // 2.
    switch (gm.i_CurrentLevel) {
        case 1:
            log("666");
            cutScene(gm.go_Level1Camera, "Agent With Soldier");
            break;
        case 2:
            cutScene(gm.go_Level2Camera, "Ice cream Cycle With Baby");
            break;
        case 3:
            cutScene(gm.go_Level1Camera, "Agent With Soldier");
            break;
        case 4:
            log("ssss");
            cutScene(gm.go_Level4Camera, "Ice cream Cycle With Baby", AsItIs);
            break;
        case 5:
            log("************************************");
            cutScene(gm.go_Level5Camera, "Ice cream Cycle With Baby", AsItIs);
            break;
        case 6:
            log("awa");
            cutScene(gm.go_Level6Camera, "Ice cream Cycle With Baby");
            break;
        case 7:
            cutScene(gm.go_Level2Camera, "Agent With Soldier");
            break;
        case 8:
            // The stage counter picks the camera of each of the level's three cut-scenes.
            switch (gm.i) {
                case 1:
                    cutScene(gm.go_Level6Camera, "Ice cream Cycle With Baby");
                    break;
                case 2:
                    cutScene(gm.go_Level4Camera, "Ice cream Cycle With Baby");
                    break;
                case 3:
                    cutScene(gm.go_Level3Camera, "Ice cream Cycle With Baby");
                    break;
                default:
                    break;
            }
            break;
        case 9:
            cutScene(gm.go_Level6Camera, "Milk Animation");
            break;
        case 10:
            cutScene(gm.go_Level5Camera, "Milk Animation");
            break;
        default:
            return;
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
        default:
            break;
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

    // Rate-us prompt: a driving win counts only once its dialog really opens, so a repeated or late
    // completion neither counts twice nor shows the prompt over the time-over dialog.
    if (gm.second == 1.0f)
        if (auto* rate = RateUs::instance()) rate->CheckForRateUs();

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
        case 3:
            gm.go_MainCamera.setActive(true);
            break;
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
        default:
            break;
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
    engine::openStoreLink(engine::StoreLinks(world().settings()).appDetails(), world().device(),
                          world().log(), "rateus");
}

}  // namespace game
