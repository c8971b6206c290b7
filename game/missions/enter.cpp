/*
 * Logs a fixed prefix and the name of the object entering the trigger.
 */
#include "game/missions/enter.h"

#include "engine/physics/collider.h"
#include "engine/runtime/world.h"

namespace game {

void enter::onTriggerEnter(engine::Collider& other) {
    log("assssssssssss" + other.gameObject().name());
}

}  // namespace game
