#pragma once
// Walks its object with the keyboard (the arrows or W, A, S, D) inside the square of 100 by 100 world
// units centred on the origin.
#include "engine/runtime/behaviour.h"

namespace game {

class charactercontroller final : public engine::Behaviour {
public:
    float itsVelocity = 30;  // units per second; the turn is 4 times this in degrees per second

    void update() override;

    static void describe(engine::Describe<charactercontroller>& d);
};

}  // namespace game
