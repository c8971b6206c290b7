#pragma once
// The one in-memory record every scene and behaviour shares: the player's choices, the level clock,
// the outcome flags, the mission stage counters and handles to the level objects.
//
// It is not a behaviour and is attached to nothing: Instance() creates it on first use and it lives for
// the whole run, across scene loads. Behaviours read and write its fields directly. Nothing in it is
// stored between runs. The handles point into the gameplay scene of the last level start; after that
// scene is unloaded they are stale until the next level start finds the objects again.
#include "engine/core/describe.h"
#include "engine/core/object.h"

namespace game {

class GameManager {
public:
    static GameManager& Instance();

    bool b_HeadLightStatus = false;
    bool b_GearBoxFlag1 = false;
    bool b_GearBoxFlag2 = false;
    bool b_IsDialogOpened = false;
    bool b_IsTimeEnable = false;
    bool b_IsGameOver = false;
    bool crash = false;
    int a = 1;
    int b = 1;
    int carsno = 0;
    bool showtag = true;
    bool firsttimetag = true;
    bool check = false;
    int i_AcceleratorValue = 0;
    int i_CurrentLevel = 1;
    int i_GameMode = 1;
    bool ARROW = false;
    float f_Munites = 0;
    float f_Seconds = 0;
    float f_Miliseconds = 0;
    int i = 0;
    engine::GameObject go_SpeedText;
    engine::GameObject go_Level1, go_Level2, go_Level3, go_Level4;
    int che = 1;
    int first = 0;
    float second = 1.0f;
    float third = 1.0f;
    float four = 1.0f;
    int ok = 1;
    int y = 0;
    engine::GameObject go_Level5, go_Level51, go_Level6, go_Level7, go_Level71, go_Level72, go_Level8,
        go_Level9, go_Level91, go_Level92, go_Level93, go_Level10, go_Level81, go_Level82;
    engine::GameObject go_Mission;
    engine::GameObject go_MissionImage;
    engine::GameObject go_MainCamera;
    engine::GameObject go_Timer;
    engine::GameObject go_Level1Camera, go_Level2Camera, go_Level3Camera, go_Level4Camera, go_Level5Camera,
        go_Level6Camera, go_Level7Camera;
    engine::GameObject go_HudCamera;
    bool gamewin = false;
    bool gameover = false;
    bool pause = false;
    int bus_Number = 0;
    int current_Color = 1;

    // The mission fields that leaving a level resets, one set per way out.
    void replayReset();     // reload the gameplay scene with the same level
    void nextLevelReset();  // on to the selection scene with the next level (the driver adds 1 to the level)
    void menuReset();       // back to the main menu

    static void describe(engine::Describe<GameManager>& d);
};

}  // namespace game
