#include "game/ambient/loadingrota.h"

#include "engine/runtime/world.h"
#include "engine/time/tween.h"

namespace game {

// Turns to -1080 degrees on the local z axis at 100 degrees a second, then again from the start,
// without end; since the target is a whole number of turns the restart does not show.
void loadingrota::start() {
    engine::tween::rotateLocalZ(gameObject(), -1080.f)
        .speed(100.f)
        .ease(engine::Ease::Linear)
        .loop(engine::LoopType::Loop);
}

}  // namespace game
