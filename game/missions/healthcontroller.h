#pragma once
// The health bar of an enemy vehicle in a fight, on "jeep1", "jeep2" and "jeep3" (vehicles 1, 2, 3).
// Every hit the damage handler routes here takes a tenth of the bar (a fifteenth in levels 5, 6 and 8);
// the hit that empties it wrecks the vehicle and counts it in `first` (and so does every later hit on the
// wreck, while its damage handler still takes hits), and the kill that ends the
// level's fight wins the level by a delayed `wait` — or, at the first level-8 stop, hands the car back
// to the driver.
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class healthcontroller final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject healthbar;                 // the bar (an Image): 1 full, 0 destroyed
    std::vector<engine::GameObject> simple;       // intact models of vehicles 1, 2, 3
    std::vector<engine::GameObject> simpleDeath;  // wrecked models of vehicles 1, 2, 3
    engine::GameObject fire, fire2, fire3;        // fire effects of vehicles 1, 2, 3
    std::vector<engine::GameObject> helicop;      // level 6: the helicopters of vehicles 1, 2, 3
    engine::GameObject camer;                     // shown when the level-5 fight ends
    engine::GameObject camer1;                    // shown when the level-6 fight ends
    engine::GameObject map, player, ui;           // shown, hidden, hidden when the level-5 or -6 fight ends
    engine::GameObject health;                    // the health display hidden when level 6 or 8 ends a fight
    engine::GameObject root;   // the shooting controls, shrunk when level 8's first fight ends
    engine::GameObject arrow;  // the guidance arrow shown then

    void reciveddamage();  // one hit on this vehicle
    float gethealth() const;

    void wait();  // the fight is won
    void wait1();
    void wait11();
    void wait12();
    void wait13();

    static void describe(engine::Describe<healthcontroller>& d);

private:
    void endFirstLevelEightFight();
};

}  // namespace game
