#pragma once
// A rolling wheel of a display vehicle: eight turns about x every 10.5 s, without end.
#include "engine/runtime/behaviour.h"

namespace game {

class movetry1 final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
