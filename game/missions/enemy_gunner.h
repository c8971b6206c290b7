#pragma once
// An enemy that fires at the officer: a soldier, the gunner of an enemy vehicle, a helicopter, a boat.
//
// Every frame, in game time (a time scale of 0 holds it), while the gunner can fire, a shot is due every
// `interval` seconds, the first `delay` seconds after it could first fire; a due shot lands when the
// target is within `range` and nothing solid stands between (a line from the gunner to the target meets
// nothing, or first meets the target or what the target rides in). A shot is one hit of `damage` through
// the target's damage handler (the rig kit's damage step with the game's steps: the officer's bar drops by
// its own amount per hit, whatever `damage` is, and a bar run out fails the level).
//
// The gunner can fire while its object is shown, it is alive (its own damage handler, if it has one, has
// health left; an enemy vehicle's bar, if it has one, is not empty), the target is shown, and the level is
// neither won nor failed and the officer alive. A gunner that is dead stops its own path mover for good.
// When it cannot fire the wait starts again: a gunner that comes back into the fight waits `delay` first.
//
// The rates are the scene's: an officer at full health takes some fifty hits (twenty-five in level 4),
// so a few gunners each firing every few seconds give the player a fight he can win with aim.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class EnemyGunner final : public engine::Behaviour {
public:
    engine::GameObject target;  // the officer's rig, with its damage handler
    float range = 120.f;        // metres
    float interval = 4.f;       // seconds between shots
    float delay = 3.f;          // seconds before the first shot
    float damage = 1.f;
    int shots = 0;  // shots fired, for the scene's tuning and the scenarios

    void update() override;

    static void describe(engine::Describe<EnemyGunner>& d);

private:
    bool canFire() const;
    bool inSight() const;

    float wait_ = -1.f;  // until the next shot; below 0 while the gunner cannot fire
};

}  // namespace game
