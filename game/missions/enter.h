#pragma once
// A trigger that writes the name of everything entering it to the development log.
#include "engine/runtime/behaviour.h"

namespace game {

class enter final : public engine::Behaviour {
public:
    // "assssssssssss" followed by the entering collider's object name.
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Describe<enter>&) {}
};

}  // namespace game
