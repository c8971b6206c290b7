/*
 * Hands touches to the kit's own pass or, while ok is 2, replaces that pass with two full rounds
 * of handTouch.
 */
#include "game/missions/mobile_touch_input.h"

#include "game/state/game_manager.h"

namespace game {

void MobileTouchInput::touchPass(const std::vector<engine::Touch>& touches) {
    if (GameManager::Instance().ok != 2) {
        engine::MobileTouchInput::touchPass(touches);
        return;
    }
    // 1.
    for (const engine::Touch& t : touches) {
        log("OK");
        // Position, delta and phase stay the touch's own; only the id is shared by all fingers.
        handTouch(engine::TouchRecord{-1, t.position, t.delta}, t.phase);
    }
    // 2. The pass once more.
    for (const engine::Touch& t : touches) handTouch(engine::TouchRecord{-1, t.position, t.delta}, t.phase);
}

}  // namespace game
