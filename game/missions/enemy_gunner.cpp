/*
 * Runs an enemy's fire at the officer as a countdown in game time. Each frame the update settles
 * first whether the gunner is alive, then whether it may fire, and only then lets the countdown
 * run; a due shot must pass the range and line test before it reaches the target's damage handler.
 * Either refusal puts wait_ back below zero.
 */
#include "game/missions/enemy_gunner.h"

#include <glm/geometric.hpp>

#include "engine/kits/path/waypoint_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/world.h"
#include "game/missions/damage_handler.h"
#include "game/missions/gun_feedback.h"
#include "game/missions/healthcontroller.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

// Climbs to the root, so that two objects can be compared by the whole they belong to; an object
// without a parent is its own top.
engine::GameObject topOf(engine::GameObject o) {
    while (!o.parent().empty()) o = o.parent();
    return o;
}

}  // namespace

bool EnemyGunner::canFire() const {
    const GameManager& gm = GameManager::Instance();
    if (gm.gamewin || gm.gameover || gm.crash) return false;
    if (target.empty() || !target.activeInHierarchy()) return false;
    const DamageHandler* officer = target.tryGet<DamageHandler>();
    // The handler's health and the bar p run out separately, so both are asked; a target without a
    // handler is not fired at.
    return officer && !officer->dead() && officer->p > 0.f;
}

bool EnemyGunner::inSight() const {
    const glm::vec3 from = transform().position();
    const glm::vec3 to = target.transform().position();
    if (glm::distance(from, to) > range) return false;
    const auto hit = world().physics().linecast(from, to, false);
    if (!hit) return true;
    const engine::GameObject struck = hit->collider->gameObject();
    // The line starts at the gunner, so it may meet the gunner's own vehicle first; that counts as
    // a clear view too.
    return topOf(struck) == topOf(target) || topOf(struck) == topOf(gameObject());
}

void EnemyGunner::update() {
    // A dead gunner is out of the fight, and its vehicle stops where it is.
    const DamageHandler* own = gameObject().tryGet<DamageHandler>();
    const healthcontroller* bar = gameObject().tryGet<healthcontroller>();
    if ((own && own->dead()) || (bar && bar->gethealth() <= 0.f)) {
        if (auto* mover = gameObject().tryGet<engine::WaypointMover>()) mover->paused = true;
        wait_ = -1.f;
        return;
    }
    if (!canFire()) {
        wait_ = -1.f;
        return;
    }
    if (wait_ < 0.f) wait_ = delay;
    wait_ -= deltaTime();
    if (wait_ > 0.f) return;
    // Adding keeps the overshoot: with an interval of 4, a wait of -0.02 becomes 3.98, so the rate
    // does not drift with the frame time. It is charged before the sight test, so a blocked shot
    // is lost and not held back.
    wait_ += interval;
    if (!inSight()) return;
    ++shots;
    if (HitEdge* edge = HitEdge::instance()) edge->shotFrom(transform().position());
    target.get<DamageHandler>().ApplyDamage(damage);
}

void EnemyGunner::describe(engine::Describe<EnemyGunner>& d) {
    d.ref("target", &EnemyGunner::target)
        .field("range", &EnemyGunner::range)
        .field("interval", &EnemyGunner::interval)
        .field("delay", &EnemyGunner::delay)
        .field("damage", &EnemyGunner::damage)
        .field("shots", &EnemyGunner::shots);
}

}  // namespace game
