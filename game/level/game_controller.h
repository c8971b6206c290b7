#pragma once
// The gameplay scene's driver, on the object "GamePlay": starts the chosen level (its objects, arrows,
// cameras, controls, vehicle and clock), watches the clock every frame, opens the end-of-level dialogs,
// and pauses, resumes and leaves the level. Mission behaviours reach it through instance() or the object
// "GamePlay". The sources are split by area: game_controller_start.cpp, _clock.cpp, _dialogs.cpp and
// _navigation.cpp; game_controller.cpp holds describe().
#include <vector>

#include "engine/runtime/behaviour.h"
#include "engine/time/routine.h"

namespace game {

class GameController final : public engine::Behaviour {
public:
    // The GameController of the current gameplay scene, published when it starts; null outside gameplay.
    // One per scene: it goes with its scene, and the next gameplay scene's driver publishes itself.
    static GameController* instance();

    // Scene references.
    engine::GameObject Player;                // the player's vehicle rig (vehicle controller)
    std::vector<engine::GameObject> Playerz;  // the two player vehicle models
    std::vector<engine::GameObject> arrow;    // guidance arrows
    engine::GameObject root;                  // on-foot control group
    engine::GameObject btn;                   // a driving-mode control button
    engine::GameObject bar;                   // the officer's health bar
    engine::GameObject AdditionalCamera;      // the extra camera of level 6
    engine::GameObject SteeringWheel;
    engine::GameObject Steering, Buttons;  // the two control-setting toggles
    engine::GameObject DrvCanvas;          // dashboard canvas of the vehicle
    engine::GameObject map;
    engine::GameObject cambtn;
    engine::GameObject PauseDialog, PauseButton;
    engine::GameObject GamePlayAllData;
    engine::GameObject DrvCamera;
    engine::GameObject RFPSCamera;
    engine::GameObject CurrentPlayer;
    engine::GameObject Loading, LoadingAdText, LoadingText;
    engine::GameObject CheckInternet, PermissionForAd, youAreRewarded, WatchVideoBtn;

    void start() override;
    // The offer window of the last 30 seconds, and time-over when the clock reaches 0:0 while it runs.
    void update() override;

    void GetLevels();
    void SetLevels();
    void carControl();
    void controlSetting();
    void OnStartLevel();
    void SteeringControl();
    void ButtonControl();

    // End of a level. A win asks for ShowAnimation (a cut-scene, then DialogTimer opens the level-complete
    // dialog) or for ShowLevelCompleteDialog directly; a failure sets gameover (or crash) in the shared
    // state first and asks for ShowGameOverDialog (or ShowLevelOverDialog). Each dialog slides in over
    // 0.5 s and sets the time scale to 1 when it is in place; an interstitial follows 1 s later.
    void ShowTimeOver();
    void ShowGameOverDialog();   // nothing once the level is won
    void ShowLevelOverDialog();  // the game-over dialog instead when won or when the clock is stopped
    void ShowAnimation();
    // Opens at most once per scene, and never once the clock has run out. Completing level n < 8
    // unlocks level n + 1; level 8 ends in the game-complete dialog.
    void ShowLevelCompleteDialog();
    void okbtn();        // closes the mission briefing
    void FreeLevelUp();  // free driving: reloads the scene without clock or level objects
    void rateus();       // the store app's details page of this app (engine/platform/store_links.h)

    // Pause panel and the ways out of a level; every scene change sets the time scale to 1 first.
    void PauseBtnUp();  // panel in, then the world freezes; an interstitial either way
    void ResumeBtnUp();
    void ReplayBtnUp();     // the same level again
    void NextLevelBtnUp();  // the level-complete dialog slides away, then NextBtnActive
    void NextBtnActive();   // on to the selection scene with the next level
    void ShowNewLevelInstructions();
    void MenuBtnUp();  // loading screen, then the main menu 4 s later
    engine::Routine LoadingDelay();

    // Time-scale callbacks of the dialog tweens; the names read backwards: Enable freezes (0), Disable
    // restores (1).
    void EnableTimeScale();
    void DisableTimeScale();

    // Shows the vehicle camera, then asks for an interstitial after 1 s of game time.
    engine::Routine AdsDelay();
    // Started by ShowAnimation: after the level's wait (4 s, 6.5 s in levels 9 and 10; frozen while the
    // time scale is 0) opens the level-complete dialog, or in level 8 plays on into the next stage.
    engine::Routine DialogTimer();

    static void describe(engine::Describe<GameController>& d);

    // ---- the rewarded continuation offer (game_controller_offer.cpp) ----------------------------------
    // In the last 30 seconds the offer button freezes the game and asks for a rewarded video; watched to
    // the end it buys two more minutes. While a shooting stage is on (odd GameWin Lap) the officer's rig is
    // taken off the car while the game is frozen and put back afterwards.
    void WatchVideo();         // the offer button: freeze, then the permission panel
    void WatchVideo_yes();     // play the video, or the no-internet panel when offline
    void WatchVideo_No();      // decline: play resumes
    void Ok_CheckInternet();   // the no-internet panel's OK: as WatchVideo_No
    void RewardSuccessfull();  // the ad manager's success action
    void RewardFailed();       // the ad manager's failure action: the no-internet panel over the frozen game
    void AdReward();           // the reward panel, then RewardDelay
    engine::Routine RewardDelay();  // 0.5 s of game time after the panel closes: two minutes more
    void ok_RewardedPannel();       // closes the reward panel and unfreezes the game
    static void describeOffer(engine::Describe<GameController>& d);

private:
    void applyLevelStartTable();
    void levelSixSetUp();
    enum class Failure { TimeOver, GameOver, LevelOver };
    void openFailureDialog(Failure kind);
    void hideControlsOfMode();
    void hideClockAndPauseButton();
    void levelEightStageStep();
    void resumeLevelEightStage();

    bool start_ = false;  // the clock of this scene has been set
    bool win = false;     // the level-complete dialog has run once
};

}  // namespace game
