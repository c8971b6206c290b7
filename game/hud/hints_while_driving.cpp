/*
 * Polls every vehicle controller on each update and enables its own object's canvas when one of
 * them is live and the player's.
 */
#include "game/hud/hints_while_driving.h"

#include "engine/kits/vehicle/vehicle.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"

namespace game {

void HintsWhileDriving::update() {
    auto* canvas = gameObject().tryGet<engine::Canvas>();
    if (!canvas) return;
    // With no vehicles this stays false, so the canvas is switched off.
    bool drives = false;
    for (const engine::VehicleController* v : world().objects().all<engine::VehicleController>())
        drives = drives || (v->enabled && v->gameObject().activeInHierarchy() && v->playersCar());
    canvas->enabled = drives;
}

}  // namespace game
