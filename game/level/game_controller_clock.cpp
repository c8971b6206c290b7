// The level clock as the level driver watches it: the offer window of the last 30 seconds, time-over
// at zero, and the interstitial that follows every end-of-level dialog.
#include "engine/kits/ui/button.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game {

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

void GameController::ShowTimeOver() {
    openFailureDialog(Failure::TimeOver);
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

}  // namespace game
