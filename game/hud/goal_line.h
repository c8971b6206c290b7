#pragma once
// GoalLine: the level's goal in one line at the top of the screen, with its progress where the level
// has a count ("Inspect the truck drivers · 1 / 2"). One sits on each level's root, so only the level
// being played writes; all of them write into the one `line` text. It reads what the level shows and
// changes nothing of it.
//
// Progress counts the `counted` objects: with `counts` "done", one that has been shown and is hidden
// again (an inspection that ended); with "shown", one that is shown now (a rammed car's fire), out of
// `needed` (all of them unless the level asks for fewer: two of the three fleeing cars).
#include <string>
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class GoalLine final : public engine::Behaviour {
public:
    engine::GameObject line;  // a TextMesh on the HUD
    std::string goal;
    std::vector<engine::GameObject> counted;
    std::string counts = "done";
    int needed = 0;  // how many the goal asks for; 0: all of `counted`

    void update() override;
    // The line as it reads now.
    std::string text() const;

    static void describe(engine::Describe<GoalLine>& d);

private:
    std::vector<bool> seen_;  // by counted object: has been shown
    int done_ = 0;
};

}  // namespace game
