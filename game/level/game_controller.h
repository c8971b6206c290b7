#pragma once
// The gameplay scene's driver, on the object "GamePlay": starts the chosen level (its objects, arrows,
// cameras, controls, vehicle and clock). Mission behaviours reach it through instance().
#include <vector>

#include "engine/core/behaviour.h"

namespace game {

class GameController final : public engine::Behaviour {
public:
    // The GameController of the current gameplay scene, set when it starts; null outside gameplay.
    static GameController* instance();

    // Scene references.
    engine::GameObject Player;                 // the player's vehicle rig (vehicle controller)
    std::vector<engine::GameObject> Playerz;   // the two player vehicle models
    std::vector<engine::GameObject> arrow;     // guidance arrows
    engine::GameObject root;                   // on-foot control group
    engine::GameObject btn;                    // a driving-mode control button
    engine::GameObject bar;                    // the officer's health bar
    engine::GameObject AdditionalCamera;       // the extra camera of level 6
    engine::GameObject SteeringWheel;
    engine::GameObject Steering, Buttons;      // the two control-setting toggles
    engine::GameObject DrvCanvas;              // dashboard canvas of the vehicle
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

    void GetLevels();
    void SetLevels();
    void carControl();
    void controlSetting();
    void OnStartLevel();
    void SteeringControl();
    void ButtonControl();

    static void describe(engine::Describe<GameController>& d);

private:
    void applyLevelStartTable();
    void levelSixSetUp();

    bool start_ = false;  // the clock of this scene has been set
    bool win = false;     // the level-complete dialog has run once
};

}  // namespace game
