#pragma once
// ClockFace: the clock as the player reads it. The level's clock text ("TimerText") keeps the game's own
// format, minutes and seconds as plain numbers ("2:5"); the face shows the same time with two-digit
// seconds ("2:05") where the clock stands, and shows and hides with it. The clock text is drawn
// transparent under it.
#include "engine/runtime/behaviour.h"

namespace game {

class ClockFace final : public engine::Behaviour {
public:
    engine::GameObject clock;  // the clock text: a TextMesh and its MeshRenderer

    void update() override;

    // "m:s" with the seconds widened to two digits; any other text as it is.
    static std::string face(std::string_view clockText);

    static void describe(engine::Describe<ClockFace>& d);
};

}  // namespace game
