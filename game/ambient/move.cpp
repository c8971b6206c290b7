/*
 * Picks one arrow and its end position from the current level, then tweens that arrow; level 2,
 * for example, sends "arrow2" to local z 99.
 */
#include "game/ambient/move.h"

#include "engine/runtime/world.h"
#include "engine/time/tween.h"
#include "game/state/game_manager.h"

namespace game {

void move::update() {
    // 1.
    const char* arrow = nullptr;
    float z = 0;
    switch (GameManager::Instance().i_CurrentLevel) {
        case 1:
            arrow = "arrow1";
            z = -180.f;
            break;
        case 2:
            arrow = "arrow2";
            z = 99.f;
            break;
        case 3:
            arrow = "arrow3";
            z = -415.f;
            break;
        default:
            // Returning here keeps find from being called with a null name.
            return;
    }

    // 2.
    engine::tween::moveLocalZ(find(arrow), z, 1.f)
        .ease(engine::Ease::Linear)
        .loop(engine::LoopType::PingPong);
}

}  // namespace game
