/*
 * Searches all vehicles each frame for an enabled, active one that is the player's car, and
 * switches the drawing components to match.
 */
#include "game/hud/driving_only.h"

#include "engine/kits/ui/sprite.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"

namespace game {

void DrivingOnly::update() {
    bool drives = false;
    for (const engine::VehicleController* v : world().objects().all<engine::VehicleController>())
        drives = drives || (v->enabled && v->gameObject().activeInHierarchy() && v->playersCar());
    engine::GameObject o = gameObject();
    // A canvas takes precedence: when there is one, a label or sprite on the same object is left
    // untouched.
    if (auto* canvas = o.tryGet<engine::Canvas>()) {
        canvas->enabled = drives;
        return;
    }
    if (auto* text = o.tryGet<engine::TextMesh>()) text->enabled = drives;
    if (auto* sprite = o.tryGet<engine::Sprite>()) sprite->enabled = drives;
}

}  // namespace game
