#include "engine/kits/rig/rig.h"

#include <algorithm>

#include "engine/kits/rig/touch_input.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"

namespace engine {

void Crosshair::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (!enabled || !gameObject().activeInHierarchy()) {
        firing = false;
        return;
    }
    const Input& in = World::current().input();
    // Keys are all or nothing: held, they move the aim point, and let go, it stays. A stick, or a value
    // a host sets, places it.
    const Controls& controls = in.controls();
    const bool keys = controls.device() == InputDevice::Keyboard;
    auto follow = [&](float& aim, Action axis) {
        if (keys && controls.fromKeys(axis))
            aim = std::clamp(aim + in.action(axis) * keyAimSpeed * deltaTime, -1.f, 1.f);
        else
            aim = in.action(axis);
    };
    follow(keyAimX_, Action::AimX);
    follow(keyAimY_, Action::AimY);
    aimX = keyAimX_;
    aimY = keyAimY_;
    firing = in.action(Action::Fire) != 0.f;
    if (const auto* touch = gameObject().tryGet<MobileTouchInput>(); touch && touch->enabled) {
        dragX_ = std::clamp(dragX_ + touch->lookX * 2.f, -1.f, 1.f);
        dragY_ = std::clamp(dragY_ + touch->lookY * 2.f, -1.f, 1.f);
        aimX = std::clamp(aimX + dragX_, -1.f, 1.f);
        aimY = std::clamp(aimY + dragY_, -1.f, 1.f);
        firing = firing || touch->fire;
    }
}

void Crosshair::describe(Describe<Crosshair>& d) {
    d.field("aimX", &Crosshair::aimX)
        .field("aimY", &Crosshair::aimY)
        .field("firing", &Crosshair::firing)
        .field("keyAimSpeed", &Crosshair::keyAimSpeed);
}

void PainOverlay::flash() {
    if (enabled) strength = 1.f;
}

void PainOverlay::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (strength <= 0.f) return;
    strength = fadeTime > 0.f ? std::max(0.f, strength - deltaTime / fadeTime) : 0.f;
}

void PainOverlay::describe(Describe<PainOverlay>& d) {
    d.field("strength", &PainOverlay::strength).field("fadeTime", &PainOverlay::fadeTime);
}

}  // namespace engine
