#pragma once
// A flashing red lamp: from the moment it starts, its light goes dark and back to 1.5 every 0.1 s.
#include "engine/runtime/behaviour.h"
#include "engine/time/routine.h"

namespace game {

// The chain of cycles runs in scaled time, so a paused game (time scale 0) holds the lamp as it is. It is
// started once, when the behaviour first starts, and keeps going while the lamp is hidden: the stop light,
// which the checkpoints hide and show at every stop, flashes again each time it is shown.
class light final : public engine::Behaviour {
public:
    engine::GameObject RedLight;  // the lamp whose light flashes
    int Number = 1;               // unused

    void start() override;
    // One cycle: 0.1 s as it is, dark, 0.1 s, then 1.5 and the next cycle.
    engine::Routine waitforred();

    static void describe(engine::Describe<light>& d);
};

}  // namespace game
