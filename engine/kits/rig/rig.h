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

class Crosshair final : public Component {};
class PainOverlay final : public Component {};

}  // namespace engine
