#pragma once
// The first-person player rig kit: the damage handler every object that can be hurt carries
// (damage_handler.h), the on-foot motor (on_foot.h), weapons (weapon.h), the mobile touch input
// (touch_input.h), and here the crosshair and the pain overlay.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/kits/rig/damage_handler.h"

namespace engine {

// The gun sight of the rig's mounted or hand-held gun. While it is enabled and its object active in the
// hierarchy it follows the controls layer once per frame: the aim point from aimx / aimy (-1..1 across
// the screen, 0 0 its middle) and `firing` while fire is held. On a rig with touch input, a drag on the
// look pad moves the aim point too (by twice the drag, the screen being 2 across; the sum kept within
// -1..1) and the touch fire button fires. Disabled, it keeps its last aim and does not fire. Weapons
// shoot along the ray from their camera through this point.
class Crosshair final : public Component {
public:
    float aimX = 0.f, aimY = 0.f;
    bool firing = false;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<Crosshair>& d);

private:
    float dragX_ = 0.f, dragY_ = 0.f;  // where touch drags have moved the aim point
};

// The red flash over the rig's view when it is hit. flash() (the damage handler calls it on every hit it
// takes) sets `strength` to 1 while the overlay is enabled; it then fades to 0 over `fadeTime` seconds
// of game time. The window draws it at that strength.
class PainOverlay final : public Component {
public:
    float strength = 0.f;
    float fadeTime = 0.5f;

    void flash();
    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<PainOverlay>& d);
};

}  // namespace engine
