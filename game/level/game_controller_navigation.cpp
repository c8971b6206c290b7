// Pause, resume and the ways out of a level: replay, next level and the main menu. Every scene change
// sets the time scale to 1 first.
#include <string>

#include "engine/kits/rig/rig.h"
#include "engine/kits/ui/button.h"
#include "engine/platform/device.h"
#include "engine/render/canvas.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/tween.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

// Moves the player between the running level, the pause panel and other scenes by changing shared
// GameManager flags, the visible controls and the world's time scale. Pausing freezes the world
// only when a tween completes, so ReplayBtnUp and MenuBtnUp stop that tween as they leave. Replay
// requests its scene at once, while next level waits for a panel slide and the menu for a timed
// routine.
void GameController::EnableTimeScale() {
    // Despite the name, this freezes time. The pause tween reaches it through the string
    // "EnableTimeScale", so a rename has to change both places.
    world().clock().setTimeScale(0);
}

void GameController::DisableTimeScale() {
    world().clock().setTimeScale(1);
}

void GameController::PauseBtnUp() {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Pause);
    // 2. A won or failed level gets only the ad.
    if (!gm.gameover && !gm.gamewin) {
        gm.pause = true;
        map.setActive(false);
        // The value 1 means the driving view; anything else, such as the 2 set by levelSixSetUp,
        // means the gun view. ResumeBtnUp branches on the same field, so it must not change while
        // the game is paused.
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
        // Reached on every press, even when the block above was skipped. The report follows the
        // request; nothing here checks that an ad appeared.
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
    // Click handling and picture are separate components, so both must come back: one alone leaves
    // a button that is unseen or dead.
    pauseBtn.get<engine::Button>().enabled = true;
    pauseBtn.get<engine::MeshRenderer>().enabled = true;
    // 4.
    engine::tween::moveLocalX(find("PauseDialog"), 10.f, 0.f).ease(engine::Ease::OutQuad);
    // The zero-length tween above parks the panel at x 10, which gives the next pause a distance
    // to slide back to 0.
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
    // 3. A pause panel still sliding in would freeze the world on arrival, after the time scale below.
    world().tweens().stop(find("PauseDialog"));
    world().scenes().requestLoad(2);
    world().clock().setTimeScale(1);
    // 4.
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelRestarted,
                                 "=" + std::to_string(gm.i_CurrentLevel));
}

void GameController::NextLevelBtnUp() {
    // Only the end of this half-second slide calls NextBtnActive, so stopping the tween would
    // leave the player on the finished level.
    engine::tween::moveLocalX(find("LevelCompleteDialog"), -8.f, 0.5f)
        .ease(engine::Ease::OutQuad)
        .onComplete(*this, "NextBtnActive");
    world().clock().setTimeScale(1);
}

void GameController::NextBtnActive() {
    // Runs before ShowNewLevelInstructions adds 1 to i_CurrentLevel, so a reset that reads the
    // number still meets the finished level.
    GameManager::Instance().nextLevelReset();
    ShowNewLevelInstructions();
    world().scenes().requestLoad(1);
}

void GameController::ShowNewLevelInstructions() {
    GameManager& gm = GameManager::Instance();
    const GameObject roots[] = {gm.go_Level1, gm.go_Level2, gm.go_Level3, gm.go_Level4, gm.go_Level5,
                                gm.go_Level6, gm.go_Level7, gm.go_Level8, gm.go_Level9, gm.go_Level10};
    const int level = gm.i_CurrentLevel;
    // Level n sits at index n - 1. After level 3, roots[2] (go_Level3) goes off, roots[3]
    // (go_Level4) comes on and the number becomes 4. Level 10 has no successor, and roots[10]
    // would be past the end, hence its own branch.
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
    // 2. As for replay: the panel's slide must not freeze the loading screen's wait.
    gm.menuReset();
    world().tweens().stop(find("PauseDialog"));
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

// Scene 0 is requested after about 4 seconds of game time, with or without an ad manager. At time
// scale 0 the first wait would never end, which is why MenuBtnUp restores the scale before
// starting this routine.
engine::Routine GameController::LoadingDelay() {
    co_await engine::seconds(2.f);
    if (auto* ads = MobAdsNetwork::instance()) {
        ads->ShowInterstitial();
        AnalyticsPalvex::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::Interstitial,
                                        "Loading");
    }
    co_await engine::seconds(2.f);
    world().scenes().requestLoad(0);
}

}  // namespace game
