#pragma once
// A helicopter's main rotor: three turns about y every 2.16 s, without end.
#include "engine/runtime/behaviour.h"

namespace game {

class LoopRotate final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
