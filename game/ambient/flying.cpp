#include "game/ambient/flying.h"

#include "engine/runtime/world.h"
#include "engine/time/tween.h"

namespace game {

// Turns to 1080 degrees on the local x axis at 500 degrees a second, then again from the start,
// without end; since the target is a whole number of turns the restart does not show.
void flying::start() {
    engine::tween::rotateLocalX(gameObject(), 1080.f)
        .speed(500.f)
        .ease(engine::Ease::Linear)
        .loop(engine::LoopType::Loop);
}

}  // namespace game
