/*
 * Opens the level driver's game-over dialog when this object collides with something tagged
 * "TrafficCar", after logging the contact; other collisions are ignored.
 */
#include "game/missions/gameover_trigger.h"

#include "engine/physics/collider.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"

namespace game {

void gameoverTrigger::onCollisionEnter(const engine::Collision& collision) {
    // 1.
    if (!collision.gameObject.compareTag("TrafficCar")) return;
    // 2.
    log("tolven");
    find("GamePlay").get<GameController>().ShowGameOverDialog();
}

void gameoverTrigger::describe(engine::Describe<gameoverTrigger>& d) {
    d.finds("GamePlay");
}

}  // namespace game
