#include "game/level/time_handler.h"

#include <fmt/format.h>

#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

namespace {
// Sixty frames of 1/60 s take 100 off the sub-second counter only up to float rounding, which can leave a
// trace above 0 and stretch the second by a frame. Anything this close to 0 counts as the second being over.
constexpr float kSecondOver = 1e-3f;
}  // namespace

void TimeHandler::start() {
    timer = find("TimerText").get<engine::TextMesh>();
}

void TimeHandler::update() {
    GameManager& gm = GameManager::Instance();
    if (!gm.b_IsTimeEnable || gm.b_IsGameOver || gm.gamewin) return;

    // 1. A whole second is over: take it off the display. The level start leaves the sub-second counter at
    //    0, so the first frame already shows one second less than the limit.
    if (gm.f_Miliseconds <= kSecondOver) {
        if (gm.f_Seconds <= 0) {
            gm.f_Munites -= 1;
            gm.f_Seconds = 59;
        } else {
            gm.f_Seconds -= 1;
        }
        gm.f_Miliseconds = 100;
    }

    // 2.
    gm.f_Miliseconds -= 100 * deltaTime();

    // 3.
    if (gm.f_Munites < 1 && gm.f_Seconds < 1 && gm.f_Miliseconds < 1) {
        gm.b_IsGameOver = true;
        gm.b_IsTimeEnable = false;
    }

    // 4.
    timer->text = fmt::format("{}:{}", static_cast<int>(gm.f_Munites), static_cast<int>(gm.f_Seconds));
}

}  // namespace game
