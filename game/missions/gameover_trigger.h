#pragma once
// A collision with ordinary traffic ("TrafficCar") opens the game-over dialog; the dialog itself marks the
// level failed and stays shut over a level that is already won.
#include "engine/runtime/behaviour.h"

namespace game {

class gameoverTrigger final : public engine::Behaviour {
public:
    void onCollisionEnter(const engine::Collision& collision) override;

    static void describe(engine::Describe<gameoverTrigger>& d);
};

}  // namespace game
