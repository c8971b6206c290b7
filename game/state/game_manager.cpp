/*
 * Creates the shared game record on first use and puts its mission fields back when a level is
 * left. The three public resets share one core, commonReset, and then apply their own differences,
 * so the core has to run first. None of them touches the level number, the clock values or the
 * object handles. describe() registers the record's data members by name.
 */
#include "game/state/game_manager.h"

#include "engine/runtime/world.h"

namespace game {

GameManager& GameManager::Instance() {
    // The record belongs to the current world's run and not to a scene, so references to it stay
    // good across scene loads.
    return engine::World::current().runLocal<GameManager>();
}

namespace {
// What all three ways out of a level reset alike.
void commonReset(GameManager& g) {
    // These values equal the initialisers in the class, so the fields below end up as on first
    // use; a changed initialiser needs the same change here.
    g.b_IsTimeEnable = false;
    g.gameover = false;
    g.gamewin = false;
    g.pause = false;
    g.crash = false;
    g.b = 1;
    g.che = 1;
    g.ok = 1;
    g.second = 1.0f;
    g.third = 1.0f;
    g.four = 1.0f;
    g.first = 0;
    g.y = 0;
    g.i = 0;
}
}  // namespace

void GameManager::replayReset() {
    commonReset(*this);
    b_IsDialogOpened = false;
    // Set here and in menuReset but not in commonReset, so nextLevelReset leaves it as it was.
    a = 1;
    // Has to follow commonReset, which has just put 0 in this field. Replaying level 8 therefore
    // leaves 1 there, and replaying level 6 leaves 0.
    if (i_CurrentLevel == 7 || i_CurrentLevel == 8 || i_CurrentLevel == 9) i = 1;
    // Cleared for a replay of level 5 alone; on other levels, and on the other two ways out, it
    // keeps its value.
    if (i_CurrentLevel == 5) ARROW = false;
}

void GameManager::nextLevelReset() {
    // b_IsDialogOpened and carsno also carry over into the next level, as nothing is added to the
    // core here.
    commonReset(*this);  // the level number itself moves on in the level driver's ShowNewLevelInstructions
}

void GameManager::menuReset() {
    commonReset(*this);
    b_IsDialogOpened = false;
    a = 1;
    // The one field that is cleared on the way to the menu and on neither of the other two ways.
    // There are no exceptions by level here.
    carsno = 0;
}

void GameManager::describe(engine::Describe<GameManager>& d) {
    // A name that is registered here and the member beside it must be changed together; a new data
    // member needs its own line to be known by name.
    d.field("b_HeadLightStatus", &GameManager::b_HeadLightStatus)
        .field("b_GearBoxFlag1", &GameManager::b_GearBoxFlag1)
        .field("b_GearBoxFlag2", &GameManager::b_GearBoxFlag2)
        .field("b_IsDialogOpened", &GameManager::b_IsDialogOpened)
        .field("b_IsTimeEnable", &GameManager::b_IsTimeEnable)
        .field("b_IsGameOver", &GameManager::b_IsGameOver)
        .field("crash", &GameManager::crash)
        .field("a", &GameManager::a)
        .field("b", &GameManager::b)
        .field("carsno", &GameManager::carsno)
        .field("showtag", &GameManager::showtag)
        .field("firsttimetag", &GameManager::firsttimetag)
        .field("check", &GameManager::check)
        .field("i_AcceleratorValue", &GameManager::i_AcceleratorValue)
        .field("i_CurrentLevel", &GameManager::i_CurrentLevel)
        .field("i_GameMode", &GameManager::i_GameMode)
        .field("ARROW", &GameManager::ARROW)
        .field("f_Munites", &GameManager::f_Munites)
        .field("f_Seconds", &GameManager::f_Seconds)
        .field("f_Miliseconds", &GameManager::f_Miliseconds)
        .field("i", &GameManager::i)
        .field("che", &GameManager::che)
        .field("first", &GameManager::first)
        .field("second", &GameManager::second)
        .field("third", &GameManager::third)
        .field("four", &GameManager::four)
        .field("ok", &GameManager::ok)
        .field("y", &GameManager::y)
        .field("gamewin", &GameManager::gamewin)
        .field("gameover", &GameManager::gameover)
        .field("pause", &GameManager::pause)
        .field("bus_Number", &GameManager::bus_Number)
        .field("current_Color", &GameManager::current_Color)
        .field("go_SpeedText", &GameManager::go_SpeedText)
        .field("go_Level1", &GameManager::go_Level1)
        .field("go_Level2", &GameManager::go_Level2)
        .field("go_Level3", &GameManager::go_Level3)
        .field("go_Level4", &GameManager::go_Level4)
        .field("go_Level5", &GameManager::go_Level5)
        .field("go_Level51", &GameManager::go_Level51)
        .field("go_Level6", &GameManager::go_Level6)
        .field("go_Level7", &GameManager::go_Level7)
        .field("go_Level71", &GameManager::go_Level71)
        .field("go_Level72", &GameManager::go_Level72)
        .field("go_Level8", &GameManager::go_Level8)
        .field("go_Level81", &GameManager::go_Level81)
        .field("go_Level82", &GameManager::go_Level82)
        .field("go_Level9", &GameManager::go_Level9)
        .field("go_Level91", &GameManager::go_Level91)
        .field("go_Level92", &GameManager::go_Level92)
        .field("go_Level93", &GameManager::go_Level93)
        .field("go_Level10", &GameManager::go_Level10)
        .field("go_Mission", &GameManager::go_Mission)
        .field("go_MissionImage", &GameManager::go_MissionImage)
        .field("go_MainCamera", &GameManager::go_MainCamera)
        .field("go_Timer", &GameManager::go_Timer)
        .field("go_Level1Camera", &GameManager::go_Level1Camera)
        .field("go_Level2Camera", &GameManager::go_Level2Camera)
        .field("go_Level3Camera", &GameManager::go_Level3Camera)
        .field("go_Level4Camera", &GameManager::go_Level4Camera)
        .field("go_Level5Camera", &GameManager::go_Level5Camera)
        .field("go_Level6Camera", &GameManager::go_Level6Camera)
        .field("go_Level7Camera", &GameManager::go_Level7Camera)
        .field("go_HudCamera", &GameManager::go_HudCamera);
}

}  // namespace game
