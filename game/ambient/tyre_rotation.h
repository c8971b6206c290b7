#pragma once
// Spins a wheel about its own x axis, half a turn a second.
#include "engine/runtime/behaviour.h"

namespace game {

class TyreRotation final : public engine::Behaviour {
public:
    void update() override;
};

}  // namespace game
