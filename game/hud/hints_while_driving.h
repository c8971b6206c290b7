#pragma once
// HintsWhileDriving: the canvas on its object (the driving hints) is drawn only while the player drives
// a car: not on foot, not at a gun. It only switches its canvas; the hints' own tweens run on.
#include "engine/runtime/behaviour.h"

namespace game {

class HintsWhileDriving final : public engine::Behaviour {
public:
    void update() override;

    static void describe(engine::Describe<HintsWhileDriving>&) {}
};

}  // namespace game
