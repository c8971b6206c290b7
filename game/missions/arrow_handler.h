#pragma once
// Turns the guidance arrow "Arrow" every frame so that it points at the current level's destination.
#include <string_view>

#include "engine/runtime/behaviour.h"

namespace game {

// Works only in mission play (i_GameMode 1) and while `arrow` is active itself; while the clock is
// stopped (a pause or an end-of-level dialog) the arrow keeps its last direction. The destination is a
// named object picked by the level and, in levels 8 and 9, by the mission step `i`.
class ArrowHandler final : public engine::Behaviour {
public:
    engine::GameObject arrow;  // the arrow as the scene author placed it

    void update() override;

    // The destination's name for a level and mission step; empty when the level has none.
    static std::string_view destinationOf(int level, int step);

    static void describe(engine::Describe<ArrowHandler>& d);
};

}  // namespace game
