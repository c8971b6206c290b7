#pragma once
// Stand-in for the first-person player rig kit: the damage handler that every object that can be hurt
// carries, the crosshair and the pain overlay.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class DamageHandler : public Component {
public:
    float health = 100.f;
    float maxHealth = 100.f;

    // One hit. Ignored while the handler is disabled, its object inactive, or its health already at 0
    // or below; otherwise health drops by the amount (and never rises above the maximum). Then
    // afterHit() runs, where the game adds its own steps.
    void ApplyDamage(float amount);

    static void describe(Describe<DamageHandler>& d);

protected:
    virtual void afterHit(float /*amount*/) {}
};

// The gun sight of the rig's mounted or hand-held gun. While it is enabled and its object active in the
// hierarchy it follows the controls layer once per frame: the aim point from aimx / aimy (-1..1 across
// the screen, 0 0 its middle) and `firing` while fire is held. Disabled, it keeps its last aim and does
// not fire.
class Crosshair final : public Component {
public:
    float aimX = 0.f, aimY = 0.f;
    bool firing = false;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<Crosshair>& d);
};

class PainOverlay final : public Component {};

}  // namespace engine
