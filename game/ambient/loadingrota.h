#pragma once
// A loading icon: three turns about z, backwards, every 10.8 s, without end.
#include "engine/runtime/behaviour.h"

namespace game {

class loadingrota final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
