#pragma once
// The three on-screen hint tags "tag1", "tag2" and "tag3": they pop up once per run at the start of the
// first level played (level 3 excepted) and shrink away 15 s later.
#include "engine/runtime/behaviour.h"

namespace game {

// The pop-up happens at the first eligible frame and clears firsttimetag, so later levels in the same
// run never show the tags; a level-3 start leaves the flag for the next level.
class tagScrript final : public engine::Behaviour {
public:
    void update() override;
    // The shrink, 15 s after a grow tween completes. Each of the three grow tweens calls it; the repeated
    // requests are identical, so the tags shrink once.
    void hidetags();

    static void describe(engine::Describe<tagScrript>& d);
};

}  // namespace game
