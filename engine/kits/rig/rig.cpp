#include "engine/kits/rig/rig.h"

#include <algorithm>

#include "engine/runtime/world.h"
#include "engine/platform/input.h"

namespace engine {

void DamageHandler::ApplyDamage(float amount) {
    if (!enabled || !gameObject().activeInHierarchy() || health <= 0.f) return;
    health = std::min(health - amount, maxHealth);
    afterHit(amount);
}

void DamageHandler::describe(Describe<DamageHandler>& d) {
    d.field("health", &DamageHandler::health).field("maxHealth", &DamageHandler::maxHealth);
}

void Crosshair::tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {
    if (!enabled || !gameObject().activeInHierarchy()) {
        firing = false;
        return;
    }
    const Input& in = World::current().input();
    aimX = in.action(Action::AimX);
    aimY = in.action(Action::AimY);
    firing = in.action(Action::Fire) != 0.f;
}

void Crosshair::describe(Describe<Crosshair>& d) {
    d.field("aimX", &Crosshair::aimX).field("aimY", &Crosshair::aimY).field("firing", &Crosshair::firing);
}

}  // namespace engine
