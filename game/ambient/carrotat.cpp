#include "game/ambient/carrotat.h"

#include "engine/runtime/world.h"
#include "engine/time/tween.h"

namespace game {

// Turns to -1080 degrees on the local y axis at 25 degrees a second, then again from the start,
// without end; since the target is a whole number of turns the restart does not show.
void carrotat::start() {
    engine::tween::rotateLocalY(gameObject(), -1080.f)
        .speed(25.f)
        .ease(engine::Ease::Linear)
        .loop(engine::LoopType::Loop);
}

}  // namespace game
