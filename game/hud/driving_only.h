#pragma once
// DrivingOnly: what is on its object is drawn only while the player drives a car, not on foot and not
// at a gun: its canvas (the driving hints), or else its label and picture (the speed reading). It only
// switches those components; the object, its tweens and its other behaviours run on.
#include "engine/runtime/behaviour.h"

namespace game {

class DrivingOnly final : public engine::Behaviour {
public:
    void update() override;

    static void describe(engine::Describe<DrivingOnly>&) {}
};

}  // namespace game
