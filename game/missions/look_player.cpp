/*
 * Looks for a player collider near this object and checks that nothing stands in between. awake
 * stores the transform the search starts from, so ScanForLocalPlayer finds nothing before awake
 * has run.
 */
#include "game/missions/look_player.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/world.h"

namespace game {

namespace {
constexpr int kLocalPlayerLayer = 30;  // the first-person rig's own layer
}

void LookPlayer::awake() {
    m_Transform = transform();
}

std::optional<engine::Transform> LookPlayer::ScanForLocalPlayer() const {
    if (!m_Transform) return std::nullopt;
    engine::Physics& physics = world().physics();
    const glm::vec3 eye = m_Transform->position();
    // 1.
    for (engine::Collider* c : physics.overlapSphere(eye, ViewRange)) {
        if (c->gameObject().layer() != kLocalPlayerLayer) continue;
        // 2.
        const glm::vec3 aim = c->transform().position() + glm::vec3(0, 1, 0);
        // No hit means a clear line, which can happen with the player in range because the aim
        // point, 1 unit up, may lie outside the collider. A blocked candidate does not end the
        // search.
        std::optional<engine::LinecastHit> hit = physics.linecast(eye, aim);
        if (!hit || hit->collider == c) return c->transform();
    }
    // 3.
    return std::nullopt;
}

void LookPlayer::describe(engine::Describe<LookPlayer>& d) {
    d.field("ViewRange", &LookPlayer::ViewRange)
        .field("AimSpeed", &LookPlayer::AimSpeed)
        .field("WakeInterval", &LookPlayer::WakeInterval)
        .field("FireAngle", &LookPlayer::FireAngle);
}

}  // namespace game
