#pragma once
// Which car a level is driven in, and where it starts. The levels share their cars (the patrol SUV, the
// sedan, the bus, the van); a DriveStart under a level root hands the chosen level's car to the player
// whenever that root is shown (the level set-up shows the chosen level's root): the car takes the world
// position and rotation of `place` at rest (no place: it stays where it is), and the driving camera
// `camera` follows it, which makes it the car the controls drive. The hand-over comes with the root's
// first frame on screen: every root is shown for a moment when the scene loads, before the level set-up
// hides the others, and the roots of the levels not played leave the shared cars where they are.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class DriveStart final : public engine::Behaviour {
public:
    engine::GameObject vehicle;
    engine::GameObject place;
    engine::GameObject camera;

    void onEnable() override;
    void update() override;

    static void describe(engine::Describe<DriveStart>& d);

private:
    bool pending_ = false;  // shown, and the car not handed over yet
};

}  // namespace game
