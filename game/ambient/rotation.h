#pragma once
// Holds its object at a fixed yaw of 15 degrees once the level-3 checkpoint has set `third` to 2.
#include "engine/runtime/behaviour.h"

namespace game {

class rotation final : public engine::Behaviour {
public:
    // Usually finds `third` at 1 (the checkpoint comes later) and does nothing.
    void start() override;
    void update() override;
};

}  // namespace game
