/*
 * Flashes a lamp through a routine that darkens it, relights it and starts its own successor.
 */
#include "game/missions/light.h"

#include "engine/render/light.h"
#include "engine/runtime/world.h"

namespace game {

void light::start() {
    startRoutine(waitforred(), "waitforred");
}

engine::Routine light::waitforred() {
    // 1.
    co_await engine::seconds(0.1f);
    // 2.
    RedLight.get<engine::Light>().intensity = 0;
    // 3.
    co_await engine::seconds(0.1f);
    // 4.
    RedLight.get<engine::Light>().intensity = 1.5f;
    // A new routine per cycle replaces a loop; without this line the lamp would stay lit after one
    // flash.
    startRoutine(waitforred(), "waitforred");
}

void light::describe(engine::Describe<light>& d) {
    d.ref<engine::Light>("RedLight", &light::RedLight).field("Number", &light::Number);
}

}  // namespace game
