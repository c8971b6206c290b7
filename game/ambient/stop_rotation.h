#pragma once
// Turns its object about its own y axis, half a turn a second (a beacon, a display stand).
#include "engine/runtime/behaviour.h"

namespace game {

class StopRotation final : public engine::Behaviour {
public:
    void update() override;
};

}  // namespace game
