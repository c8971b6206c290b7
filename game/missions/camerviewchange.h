#pragma once
// The camera zone of levels 1, 5 and 8: while the patrol car is between the entry gate
// "camerviewchange" and the exit gate "camerviewchange1", the driving camera rides lower (2.7 instead
// of 3) and `c2` stands in for `c1`.
#include "engine/runtime/behaviour.h"

namespace game {

// Sits on the patrol car, whose trigger meets the gates' colliders (tagged "camer" and "exit"). Each gate
// is switched off while it cannot be used, so the car only ever meets the gate that leads to the other
// state; in other levels crossing a gate changes nothing.
class camerviewchange final : public engine::Behaviour {
public:
    engine::GameObject c1;  // shown outside the zone
    engine::GameObject c2;  // shown inside the zone

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Describe<camerviewchange>& d);

private:
    bool check = false;   // the car is inside the zone
    bool check1 = false;  // unused
};

}  // namespace game
