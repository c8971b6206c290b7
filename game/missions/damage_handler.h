#pragma once
// The rig kit's damage handler with the game's own steps, on everything that can be hurt in a fight: the
// officer ("AdvancedPlayerMobile"), the enemy soldiers, the enemy vehicles "jeep1" … "jeep3" and their
// soldiers "army1", "army2", and the enemy boat "terrorists Boat1.4".
//
// After the kit has taken a hit off the handler's own health, the damage step routes it by the object's
// name: to the health bar of an enemy vehicle (healthcontroller), to the boat's bar `four`, or to the
// officer's bar `p`; then it fails the level when the officer's bar has run out, or starts the kill
// sequence when the handler's own health has (the kill camera, the rig's alternate touch input).
//
// When an enemy's death has played out, the scene calls `wait` (the kit's death event): it closes the
// kill sequence, may win the level by the mission step `i`, and sends `Die` after the kit's death delay.
// `Die` plays the kit's death effects and then, by level, takes the enemy's group and its minimap marker
// away and records the group as done.
//
// On the jeeps this handler shares its object with healthcontroller, which has a `wait` of its own; a
// delayed call by name reaches only the behaviour that made it, so the two never mix.
#include "engine/kits/rig/damage_handler.h"

namespace game {

class DamageHandler final : public engine::DamageHandler {
public:
    float p = 1.0f;      // the officer's bar: 1 full, 0 or less dead; above 0 on every other handler
    bool check = false;  // `wait` has run for this handler; Die does nothing before that

    // Scene references; each level fills the ones it uses.
    engine::GameObject camer, camer1, camer2, camer3;  // kill cameras: levels 1, 5, 7; 2, 6; 4, 8
    engine::GameObject boat, boat1, boat2, boat3;      // enemy groups of levels 1, 5 and 7
    engine::GameObject plan, plan1, plan2;             // enemy groups of levels 2 and 6

    void wait();  // the death step
    void Die() override;

    static void describe(engine::Describe<DamageHandler>& d);

protected:
    void afterHit(float amount) override;
};

}  // namespace game
