#pragma once
// A propeller or tail rotor: three turns about x every 2.16 s, without end.
#include "engine/runtime/behaviour.h"

namespace game {

class flying final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
