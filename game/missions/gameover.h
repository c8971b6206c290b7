#pragma once
// Failure contacts of the player's vehicle: the enemy boats, objects tagged "tolven" and trigger zones
// tagged "road" fail the level at once. Each marks the level failed, hides the pause controls and, unless
// the level is won or the officer is down (boats and zones: or the pause dialog is open), opens the
// game-over dialog; boats and forbidden objects also freeze the car.
#include "engine/runtime/behaviour.h"

namespace game {

class gameover final : public engine::Behaviour {
public:
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    // Hides the level driver's pause controls and switches the dashboard off.
    void Over();

    static void describe(engine::Describe<gameover>& d);

private:
    void freezeAndFail();
};

}  // namespace game
