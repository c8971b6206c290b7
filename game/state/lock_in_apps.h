#pragma once
#include "engine/runtime/behaviour.h"

namespace game {

// Locks levels 2 to 10 on the very first run; later runs keep the player's progress.
class LockInApps final : public engine::Behaviour {
public:
    void start() override;
};

}  // namespace game
