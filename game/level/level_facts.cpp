#include "game/level/level_facts.h"

#include <array>

#include "game/state/app_constants.h"

namespace game {

std::vector<std::string> singleServices() {
    return {"SoundsManager", "MobAdsNetwork"};
}

std::vector<std::pair<std::string, int>> returningPlayerSettings() {
    return {{AppConstants::IS_FIRST_TIME, 1}, {"FIRSTTIMEOPENING", 0}, {"FIRSTTIME", 0}};
}

const LevelMission& levelMission(int level) {
    static const std::array<LevelMission, kLevelsToPlay + 1> missions{{
        {},
        // Two trucks come down the avenue.
        {.mission = Mission::RoadCheck, .objects = {"truck1", "truck2"}},
        // Three cars; one of the drivers is guilty.
        {.mission = Mission::RoadCheck, .objects = {"Car11", "Car22", "Car33"}, .stage = "Collider2"},
        // The patrol SUV up the avenue to the yard, then two of the three fleeing cars stopped. The road
        // checks stop traffic that passes once, early in the level: gone by the clock's last half minute;
        // the other missions wait for the player.
        {.mission = Mission::Ramming,
         .objects = {"Car1", "Car2", "Car3"},
         .stops = 2,
         .stage = "Collider3",
         .offerPlayable = true},
        // The bus: its driver inspected.
        {.mission = Mission::RoadCheck, .objects = {"bus"}, .stage = "Collider4"},
        // The mission checkpoint starts the shooting stage.
        {.mission = Mission::Shooting, .stage = "Collider5", .offerPlayable = true},
        // Under fire at the gun from the start, where waiting is dying.
        {.mission = Mission::Convoy, .startsAtTheGun = true},
        // Three cars; the second or the third driver is the guilty one.
        {.mission = Mission::RoadCheck, .objects = {"Car11", "Car22", "Car33"}},
        // The parking chain: the bus into the first bay, then the SUV and the van the game hands over.
        // The shooting stage starts at the first of the level's checkpoints.
        {.mission = Mission::Parking,
         .objects = {"drp8", "colider9", "drp10"},
         .stage = "Collider8",
         .offerPlayable = true},
    }};
    static const LevelMission none;
    return level >= 1 && level <= kLevelsToPlay ? missions[static_cast<size_t>(level)] : none;
}

}  // namespace game
