/*
 * Grows three tags together and lets the finished tweens call the shrink by name; a flag in the
 * shared game state keeps update() from starting the sequence twice.
 */
#include "game/missions/tag_scrript.h"

#include <string>

#include "engine/runtime/world.h"
#include "engine/time/tween.h"
#include "game/state/game_manager.h"

namespace game {

void tagScrript::update() {
    GameManager& gm = GameManager::Instance();
    // 1.
    if (!gm.firsttimetag || !gm.showtag || gm.i_CurrentLevel == 3) return;
    // 2.
    for (int n = 1; n <= 3; ++n)
        engine::tween::scaleLocal(find("tag" + std::to_string(n)), {1, 1, 1}, 1.f)
            .delay(0.5f)
            .ease(engine::Ease::Linear)
            .onComplete(*this, "hidetags");
    // 3.
    gm.firsttimetag = false;
}

// Counted from the pop-up: 0.5 s delay, 1 s growth and 15 s wait, so the shrink begins at 16.5 s.
void tagScrript::hidetags() {
    for (int n = 1; n <= 3; ++n)
        engine::tween::scaleLocal(find("tag" + std::to_string(n)), {0, 0, 0}, 1.f)
            .delay(15.f)
            .ease(engine::Ease::Linear);
}

void tagScrript::describe(engine::Describe<tagScrript>& d) {
    d.op("hidetags", &tagScrript::hidetags).finds({"tag1", "tag2", "tag3"});
}

}  // namespace game
