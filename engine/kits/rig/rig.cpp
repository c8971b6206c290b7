/*
 * Keeps two pieces of per-frame rig state: where the gun sight points and whether it fires, read
 * from the controls and touch input, and how strong the pain flash still is. Both are plain values
 * for other code to read.
 */
#include "engine/kits/rig/rig.h"

#include <algorithm>

#include "engine/kits/rig/touch_input.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"

namespace engine {

void Crosshair::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    if (!enabled || !gameObject().activeInHierarchy()) {
        firing = false;
        return;
    }
    const Input& in = World::of(*this).input();
    aimX = in.action(Action::AimX);
    aimY = in.action(Action::AimY);
    firing = in.action(Action::Fire) != 0.f;
    if (const auto* touch = gameObject().tryGet<MobileTouchInput>(); touch && touch->enabled) {
        // The drag sum is itself clamped, so dragging back from the edge takes effect at once. A
        // drag of 0.25 screens adds 0.5.
        dragX_ = std::clamp(dragX_ + touch->lookX * 2.f, -1.f, 1.f);
        dragY_ = std::clamp(dragY_ + touch->lookY * 2.f, -1.f, 1.f);
        aimX = std::clamp(aimX + dragX_, -1.f, 1.f);
        aimY = std::clamp(aimY + dragY_, -1.f, 1.f);
        firing = firing || touch->fire;
    }
}

void Crosshair::describe(Describe<Crosshair>& d) {
    d.field("aimX", &Crosshair::aimX).field("aimY", &Crosshair::aimY).field("firing", &Crosshair::firing);
}

void PainOverlay::flash() {
    if (enabled) strength = 1.f;
}

void PainOverlay::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (strength <= 0.f) return;
    // With fadeTime 0.5, a tick of 0.1 seconds takes off 0.2. A fadeTime of 0 clears the flash
    // without dividing by it.
    strength = fadeTime > 0.f ? std::max(0.f, strength - deltaTime / fadeTime) : 0.f;
}

void PainOverlay::describe(Describe<PainOverlay>& d) {
    d.field("strength", &PainOverlay::strength).field("fadeTime", &PainOverlay::fadeTime);
}

}  // namespace engine
