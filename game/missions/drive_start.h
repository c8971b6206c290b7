#pragma once
// Which car a level is driven in, and where it starts. The levels share their cars (the patrol SUV, the
// sedan, the bus, the van); a DriveStart under a level root hands the chosen level's car to the player
// whenever that root is shown (the level set-up shows the chosen level's root): the car takes the world
// position and rotation of `place` at rest (no place: it stays where it is), and the driving camera
// `camera` follows it, which makes it the car the controls drive.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class DriveStart final : public engine::Behaviour {
public:
    engine::GameObject vehicle;
    engine::GameObject place;
    engine::GameObject camera;

    void onEnable() override;

    static void describe(engine::Describe<DriveStart>& d);
};

}  // namespace game
