#pragma once
// A turntable under a display car: three slow turns about y, backwards, every 43.2 s, without end.
#include "engine/runtime/behaviour.h"

namespace game {

class carrotat final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
