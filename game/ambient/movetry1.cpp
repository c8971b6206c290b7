#include "game/ambient/movetry1.h"

#include "engine/runtime/world.h"
#include "engine/time/tween.h"

namespace game {

// Turns to 2880 degrees on the local x axis at 275 degrees a second, then again from the start,
// without end; since the target is a whole number of turns the restart does not show.
void movetry1::start() {
    engine::tween::rotateLocalX(gameObject(), 2880.f)
        .speed(275.f)
        .ease(engine::Ease::Linear)
        .loop(engine::LoopType::Loop);
}

}  // namespace game
