#pragma once
// The levels as the tools that play the game from outside know them (harness/: the bot, the monkey):
// how many there are, where a player's progress through them is kept, and what each level's mission
// works on in the gameplay scene. The behaviours keep their own constants where they use them; these
// name the same things for the tools, and the bot's and the monkey's runs fail once the two part ways.
#include <string>
#include <utility>
#include <vector>

namespace game {

// ---- the levels and the progress through them ----------------------------------------------------

inline constexpr int kLevelFlags = 10;   // levels with a stored lock flag (levelLockKey, app_constants.h)
inline constexpr int kLevelsToPlay = 8;  // the levels the selection scene has a card for
inline constexpr const char* kGameplayScene = "Gameplay";  // where the levels are played
// The shared state's fields (GameManager) that say which level is being played and that it was won.
inline constexpr const char* kCurrentLevelField = "i_CurrentLevel";
inline constexpr const char* kLevelWonField = "gamewin";
// The stored answer to the ads consent question (1 yes, 0 no; ConcentAndPolicy).
inline constexpr const char* kConsentKey = "ConsentSet";

// The services the game runs exactly one of once it is up (behaviour types): the sound and the ads.
std::vector<std::string> singleServices();

// The stored settings of a player who has been here before, besides the level flags: the items' locks
// set up, the first opening and the tutorial behind them.
std::vector<std::pair<std::string, int>> returningPlayerSettings();

// ---- each level's mission ------------------------------------------------------------------------

enum class Mission {
    None,       // not a level a player reaches
    RoadCheck,  // stop the traffic named, one vehicle after the other, and inspect each driver
    Ramming,    // up the level's route, then ram the fleeing cars named to a stop
    Shooting,   // to the checkpoint of the shooting stage, then fight it out from the car
    Convoy,     // at the gun of the parked sedan from the start, under fire, until the convoy is gone
    Parking,    // each car the game hands over into its bay
};

struct LevelMission {
    Mission mission = Mission::None;
    // The objects of the gameplay scene the mission works on, by name: the traffic to stop, in the order
    // it comes (RoadCheck); the fleeing cars (Ramming); the bays, in the order the game hands the cars
    // over (Parking).
    std::vector<std::string> objects;
    int stops = 0;  // Ramming: how many of the cars must be stopped for the win
    // The checkpoint under the level's root that starts its shooting stage; none when the level has no
    // stage or starts at it.
    std::string stage;
    bool startsAtTheGun = false;
    // The win still comes in time when the level is started in the clock's last half minute (where the
    // rewarded offer of more time shows).
    bool offerPlayable = false;
};

// The mission of level 1 … kLevelsToPlay; any other number has none.
const LevelMission& levelMission(int level);

}  // namespace game
