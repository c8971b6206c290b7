// The rewarded continuation offer of the level driver: in the last 30 seconds a rewarded video buys two
// more minutes on the clock.
#include <functional>
#include <string>

#include "engine/kits/rig/rig.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/platform/device.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "game/frontend/sounds_manager.h"
#include "game/level/game_controller.h"
#include "game/missions/game_win.h"
#include "game/services/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {

// An odd lap: the officer is at the gun seat of a shooting stage; an even one: he drives.
bool atGunSeat() {
    GameWin* checkpoints = GameWin::instance();
    return checkpoints && checkpoints->Lap % 2 != 0;
}

// The officer's rig back on the car, with its overlays.
void seatOfficer(GameController& driver, GameObject officer) {
    officer.transform().setParent(driver.CurrentPlayer);
    driver.RFPSCamera.get<engine::PainOverlay>().enabled = true;
    driver.RFPSCamera.get<engine::Crosshair>().enabled = true;
    driver.CurrentPlayer.setActive(true);
}

// The ad manager keeps its actions beyond this scene: each one reaches this level driver only while it
// lives, and runs inside its error boundary.
std::function<void()> action(GameController& driver, std::string op) {
    engine::Handle<GameController> self = driver;
    return [self, op = std::move(op)] {
        if (self) engine::World::current().objects().callOperation(self.get(), op, nullptr, op);
    };
}

}  // namespace

void GameController::WatchVideo() {
    // 1.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Pause);
    // 2.
    DrvCanvas.get<engine::Canvas>().enabled = false;
    PauseButton.setActive(false);
    // 3. Without a loaded video the ad manager shows CheckInternet and calls RewardFailed at once.
    if (auto* ads = MobAdsNetwork::instance())
        ads->ShowRewardedAd(action(*this, "RewardSuccessfull"), action(*this, "RewardFailed"), CheckInternet,
                            PermissionForAd);
    // 4.
    PermissionForAd.setActive(true);
    world().clock().setTimeScale(0);
    // 5.
    if (atGunSeat()) {
        find("AdvancedPlayerMobile").transform().setParent({});
        CurrentPlayer.get<engine::VehicleCameraConfig>().enabled = false;
        RFPSCamera.get<engine::PainOverlay>().enabled = false;
        RFPSCamera.get<engine::Crosshair>().enabled = false;
        CurrentPlayer.setActive(false);
    }
}

void GameController::WatchVideo_yes() {
    // 1.
    if (world().device().internetReachability() == engine::Reachability::NotReachable) {
        Player.setActive(false);
        DrvCanvas.get<engine::Canvas>().enabled = false;
        CheckInternet.setActive(true);
        PermissionForAd.setActive(false);
        return;
    }
    // 2. The panels stay as they are until the ad manager calls back.
    if (auto* ads = MobAdsNetwork::instance()) ads->ShowRewardedVideo();
}

void GameController::WatchVideo_No() {
    // 1.
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Resume);
    // 2.
    PauseButton.setActive(true);
    PermissionForAd.setActive(false);
    CheckInternet.setActive(false);
    world().clock().setTimeScale(1);
    Player.setActive(true);
    // 3.
    if (atGunSeat())
        seatOfficer(*this, find("AdvancedPlayerMobile"));
    else
        DrvCanvas.get<engine::Canvas>().enabled = true;
}

void GameController::Ok_CheckInternet() {
    WatchVideo_No();
}

void GameController::RewardFailed() {
    CheckInternet.setActive(true);
    world().clock().setTimeScale(0);
}

void GameController::RewardSuccessfull() {
    PermissionForAd.setActive(false);
    AdReward();
}

void GameController::AdReward() {
    youAreRewarded.setActive(true);
    world().clock().setTimeScale(0);
    startRoutine(RewardDelay(), "RewardDelay");
}

engine::Routine GameController::RewardDelay() {
    // 1. Game time: the wait runs on once the player has closed the reward panel.
    co_await engine::seconds(0.5f);
    // 2.
    CurrentPlayer.setActive(true);
    GameManager::Instance().f_Munites += 2;
    WatchVideoBtn.setActive(false);
    // 3.
    if (atGunSeat())
        seatOfficer(*this, find("AdvancedPlayerMobile"));
    else
        DrvCanvas.get<engine::Canvas>().enabled = true;
}

void GameController::ok_RewardedPannel() {
    world().clock().setTimeScale(1);
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::Resume);
    PauseButton.setActive(true);
    PermissionForAd.setActive(false);
    youAreRewarded.setActive(false);
    Player.setActive(true);
}

void GameController::describeOffer(engine::Describe<GameController>& d) {
    d.op("WatchVideo", &GameController::WatchVideo)
        .op("WatchVideo_yes", &GameController::WatchVideo_yes)
        .op("WatchVideo_No", &GameController::WatchVideo_No)
        .op("Ok_CheckInternet", &GameController::Ok_CheckInternet)
        .op("RewardSuccessfull", &GameController::RewardSuccessfull)
        .op("RewardFailed", &GameController::RewardFailed)
        .op("AdReward", &GameController::AdReward)
        .op("ok_RewardedPannel", &GameController::ok_RewardedPannel);
}

}  // namespace game
