#pragma once
// Counts the level clock down once per frame and draws it in "TimerText" as minutes:seconds.
#include "engine/kits/ui/text_mesh.h"
#include "engine/runtime/behaviour.h"

namespace game {

// The clock lives in the shared game state (f_Munites, f_Seconds, f_Miliseconds). While it runs
// (b_IsTimeEnable, not b_IsGameOver, the level not won) each frame steps it by the scaled frame time, so a
// time scale of 0 freezes it; otherwise the text keeps its last value. The display is "m:s" with plain
// whole numbers: 2:5, 1:0, never 02:05.
class TimeHandler final : public engine::Behaviour {
public:
    void start() override;
    void update() override;

    static void describe(engine::Describe<TimeHandler>& d) { d.finds("TimerText"); }

private:
    engine::Handle<engine::TextMesh> timer;
};

}  // namespace game
