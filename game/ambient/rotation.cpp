/*
 * While the shared `third` is exactly 2, forces an absolute yaw: 90 degrees at start, overwritten
 * with 15 by each update.
 */
#include "game/ambient/rotation.h"

#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

void rotation::start() {
    if (GameManager::Instance().third != 2.0f) return;
    transform().setLocalEulerAngles({0.f, 90.f, 0.f});
}

void rotation::update() {
    if (GameManager::Instance().third != 2.0f) return;
    transform().setLocalEulerAngles({0.f, 15.f, 0.f});
    log("?????????????????");
}

}  // namespace game
