#include "engine/kits/rig/rig.h"

#include <algorithm>

namespace engine {

void DamageHandler::ApplyDamage(float amount) {
    if (!enabled || !gameObject().activeInHierarchy() || health <= 0.f) return;
    health = std::min(health - amount, maxHealth);
    afterHit(amount);
}

void DamageHandler::describe(Describe<DamageHandler>& d) {
    d.field("health", &DamageHandler::health).field("maxHealth", &DamageHandler::maxHealth);
}

}  // namespace engine
