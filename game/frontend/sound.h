#pragma once
// The flatbed truck's effects: two effect objects shown while the truck "Model_Trucks_Flatbed" drives at
// 10 or faster, and its engine sound stopped and started by the pedal buttons (`up`, `down`).
#include "engine/runtime/behaviour.h"

namespace game {

class sound final : public engine::Behaviour {
public:
    // Scene references: the effect objects.
    engine::GameObject wa, wat;

    void update() override;
    void up();
    void down();

    static void describe(engine::Describe<sound>& d);

private:
    engine::GameObject truck() const;
};

}  // namespace game
