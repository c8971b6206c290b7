/*
 * Shows the player how a gun fight is going: a flash for a hit landed, the health of the enemy in
 * the sights, a lit screen edge towards a shooter, and the enemies left. HitMarker and HitEdge
 * publish themselves in start, are set off by calls from the fight code, and use update only to
 * time the effect out. TargetHealth and EnemiesLeft are not called but look at the live weapon and
 * the fight's state each frame. The first two blocks share one routing by object name, so flash
 * and bar agree on which vehicle a soldier belongs to.
 */
#include "game/missions/gun_feedback.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/kits/rig/ray.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/rig/sight.h"
#include "engine/kits/rig/weapon.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/ui/sprite.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/runtime/service.h"
#include "engine/runtime/world.h"
#include "game/missions/damage_handler.h"
#include "game/missions/healthcontroller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {

// The weapon's view is read as a 16:9 screen, as the weapon reads its aim.
constexpr float kAspect = 16.f / 9.f;

GameObject topOf(GameObject o) {
    while (!o.parent().empty()) o = o.parent();
    return o;
}

// An eye without a camera is read as having a 60 degree view.
float fieldOfView(GameObject eye) {
    const auto* camera = eye.tryGet<engine::Camera>();
    return camera ? camera->fieldOfView : 60.f;
}

// The vehicle bar a hit on `enemy` goes to, as the damage step routes it, or null; `find` looks up by name.
template <class Find>
const healthcontroller* barOf(const DamageHandler& enemy, Find find) {
    const std::string& name = enemy.gameObject().name();
    const char* vehicle = nullptr;
    // A soldier shares the bar of his vehicle: a hit on "army2" reads the bar of "jeep2". Names
    // outside this list give null, and callers then turn to other health.
    if (name == "jeep1" || name == "army1")
        vehicle = "jeep1";
    else if (name == "jeep2" || name == "army2")
        vehicle = "jeep2";
    else if (name == "jeep3")
        vehicle = "jeep3";
    if (!vehicle) return nullptr;
    return find(vehicle).template tryGet<healthcontroller>();
}

// The enemy the next shot of `weapon` would strike: its ray as Weapon::Fire casts it.
const DamageHandler* aimedAt(engine::World& world, const engine::Weapon& weapon) {
    const engine::Transform eye = weapon.camera.transform();
    // The tangent of half the field of view is half the view's height at distance 1. At 60 degrees
    // tanY is about 0.577 and tanX about 1.026, so an aim of 0 points at the middle and an aim of
    // 1 at the edge.
    const float tanY = std::tan(glm::radians(fieldOfView(weapon.camera)) * 0.5f), tanX = tanY * kAspect;
    const auto& sight = weapon.crosshair.get<engine::Crosshair>();
    const glm::vec3 dir =
        glm::normalize(eye.forward() + eye.right() * (sight.aimX * tanX) + eye.up() * (sight.aimY * tanY));
    const glm::vec3 from = eye.position();
    const auto hit =
        engine::rig::castPast(world.physics(), from, from + dir * weapon.range, topOf(weapon.camera));
    if (!hit) return nullptr;
    // Climbs from the struck collider to the nearest handler, so a hit on a part counts for its
    // owner, and a soldier with his own handler is found before the vehicle above him.
    for (GameObject at = hit->collider->gameObject(); !at.empty(); at = at.parent())
        if (auto* h = at.tryGet<DamageHandler>()) return h;
    return nullptr;
}

}  // namespace

// Gives the health as the share a bar can show, or -1 for the officer, who gets no bar. The
// vehicle's bar is asked before the handler's own health, since it is the one a hit on a jeep or
// its soldiers drains.
float TargetHealth::enemyHealth(const DamageHandler& enemy) const {
    const std::string& name = enemy.gameObject().name();
    if (name == "AdvancedPlayerMobile") return -1.f;
    if (const healthcontroller* vehicle = barOf(enemy, [&](std::string_view n) { return find(n); }))
        return vehicle->gethealth();
    if (name == "terrorists Boat1.4") return GameManager::Instance().four;
    if (enemy.dead()) return 0.f;
    // Health 30 of 40 gives 0.75, and anything above the maximum is cut to 1. A maximum of 0 or
    // less reads as full and avoids the division.
    return enemy.maxHealth > 0.f ? std::min(enemy.health / enemy.maxHealth, 1.f) : 1.f;
}

// ---- HitMarker ----------------------------------------------------------------------------------------

void HitMarker::landed(const DamageHandler& enemy) {
    HitMarker* marker = engine::Instance<HitMarker>::get();
    if (!marker) return;
    // A vehicle whose bar is already empty gives no flash; an enemy without a vehicle bar does.
    if (const healthcontroller* bar = barOf(enemy, [&](std::string_view n) { return marker->find(n); });
        bar && bar->gethealth() <= 0.f)
        return;
    marker->show();
}

void HitMarker::start() {
    engine::Instance<HitMarker>::publish(*this);
    // The resting colours are kept because paint overwrites them on the sprites, and paint(false)
    // puts them back from here.
    colors_.clear();
    for (GameObject piece : marks) colors_.push_back(piece.get<engine::Sprite>().color);
}

void HitMarker::show() {
    ++hits;
    // Another hit during a flash starts the time afresh and does not add to it.
    left_ = flashTime;
    paint(true);
    if (auto* sound = gameObject().tryGet<engine::AudioSource>()) sound->play();
}

void HitMarker::paint(bool hit) {
    flashing = hit;
    // Bounded by both lists, so a mark added after start, with no colour remembered, is left
    // alone.
    for (size_t k = 0; k < marks.size() && k < colors_.size(); ++k)
        marks[k].get<engine::Sprite>().color = hit ? color : colors_[k];
}

void HitMarker::update() {
    if (!flashing) return;
    left_ -= deltaTime();
    if (left_ <= 0.f) paint(false);
}

void HitMarker::describe(engine::Describe<HitMarker>& d) {
    d.ref<engine::Sprite>("marks", &HitMarker::marks, 1)
        .field("color", &HitMarker::color)
        .field("flashTime", &HitMarker::flashTime)
        .field("hits", &HitMarker::hits)
        .field("flashing", &HitMarker::flashing)
        .finds({"jeep1", "jeep2", "jeep3"});
}

// ---- TargetHealth -------------------------------------------------------------------------------------

void TargetHealth::update() {
    const engine::Weapon* weapon = engine::liveWeapon(world());
    const DamageHandler* enemy = weapon ? aimedAt(world(), *weapon) : nullptr;
    const float health = enemy ? enemyHealth(*enemy) : -1.f;
    // No weapon, no enemy in line and the officer all give -1, and a dead enemy 0; each of them
    // hides the bar.
    const bool shown = health > 0.f;
    target = shown ? enemy->gameObject().name() : std::string();
    if (bar.activeSelf() != shown) bar.setActive(shown);
    if (shown) fill.get<engine::Image>().setFillAmount(health);
}

void TargetHealth::describe(engine::Describe<TargetHealth>& d) {
    d.ref("bar", &TargetHealth::bar)
        .ref<engine::Image>("fill", &TargetHealth::fill)
        .field("target", &TargetHealth::target)
        .finds({"jeep1", "jeep2", "jeep3"});
}

// ---- HitEdge ------------------------------------------------------------------------------------------

HitEdge* HitEdge::instance() {
    return engine::Instance<HitEdge>::get();
}

void HitEdge::start() {
    engine::Instance<HitEdge>::publish(*this);
    for (GameObject o : {left, right, top, bottom}) o.setActive(false);
    side.clear();
}

// Any name but the first three falls through to the bottom edge, the empty one included, so
// callers make sure that a side is set first.
GameObject HitEdge::edge(const std::string& name) const {
    if (name == "left") return left;
    if (name == "right") return right;
    if (name == "top") return top;
    return bottom;
}

void HitEdge::shotFrom(glm::vec3 from) {
    // The view the player has: through the gun in hand, else the way the officer faces.
    const engine::Weapon* weapon = engine::liveWeapon(world());
    const engine::Transform eye =
        weapon ? weapon->camera.transform() : find("AdvancedPlayerMobile").transform();
    const float tanY = std::tan(glm::radians(weapon ? fieldOfView(weapon->camera) : 60.f) * 0.5f);
    const float tanX = tanY * kAspect;
    const glm::vec3 d = from - eye.position();
    // Dividing by the tangents puts both offsets on the scale of the depth z: a shooter ahead is
    // on the screen when |x| and |y| are below z. At 60 degrees, one 10 m ahead, 4 m right and 1 m
    // up gives x 3.9 and y 1.7, so the right edge lights.
    const float x = glm::dot(d, eye.right()) / tanX, y = glm::dot(d, eye.up()) / tanY;
    const float z = glm::dot(d, eye.forward());
    // In front: the edge nearest to where the shooter is on the screen. Behind: the side it is on, and the
    // bottom edge for one straight behind.
    std::string at;
    // A shooter 10 m behind and 4 m to the right gives 3.9 against 10 and counts as straight
    // behind. At 20 m to the right x is 19.5, more than 10, so the right edge is chosen.
    if (z <= 0.f && std::max(std::abs(x), std::abs(y)) < -z)
        at = "bottom";
    else if (std::abs(x) >= std::abs(y))
        at = x < 0.f ? "left" : "right";
    else
        at = y < 0.f ? "bottom" : "top";

    // The old edge goes off before side changes, which keeps at most one edge lit; a repeat from
    // the same side just renews the fade.
    if (!side.empty() && side != at) edge(side).setActive(false);
    side = at;
    ++hits;
    left_ = fadeTime;
    edge(side).setActive(true);
    paint(strength);
}

void HitEdge::paint(float a) {
    alpha = a;
    if (auto* sprite = edge(side).tryGet<engine::Sprite>()) sprite->color.w = a;
}

void HitEdge::update() {
    if (side.empty()) return;
    left_ -= deltaTime();
    if (left_ > 0.f) {
        // The fade is linear: with half of fadeTime left the edge has half its strength. A
        // fadeTime of 0 does not reach this division, as left_ is then not above 0.
        paint(strength * left_ / fadeTime);
        return;
    }
    edge(side).setActive(false);
    side.clear();
    alpha = 0.f;
}

void HitEdge::describe(engine::Describe<HitEdge>& d) {
    d.ref<engine::Sprite>("left", &HitEdge::left)
        .ref<engine::Sprite>("right", &HitEdge::right)
        .ref<engine::Sprite>("top", &HitEdge::top)
        .ref<engine::Sprite>("bottom", &HitEdge::bottom)
        .field("strength", &HitEdge::strength)
        .field("fadeTime", &HitEdge::fadeTime)
        .field("side", &HitEdge::side)
        .field("alpha", &HitEdge::alpha)
        .field("hits", &HitEdge::hits)
        .finds("AdvancedPlayerMobile");
}

// ---- EnemiesLeft --------------------------------------------------------------------------------------

namespace {

// The kills that end the vehicle fight of a level (healthcontroller's end-of-fight steps), or 0 for a
// level with none; level 8 fights twice on the same vehicles and counts on from the first stop's three.
int killsToEnd(int level, int stop) {
    switch (level) {
        case 2:
        case 3:
        case 4:
            return 2;
        case 5:
        case 6:
            return 3;
        case 8:
            return stop <= 1 ? 3 : 6;
        default:
            return 0;
    }
}

}  // namespace

void EnemiesLeft::update() {
    const GameManager& gm = GameManager::Instance();
    const engine::Weapon* weapon = engine::liveWeapon(world());
    // A crosshair object with a parent is taken as the sign of a shooting stage; GameWin puts the
    // officer, who carries a Crosshair, under the sedan.
    const bool seated = weapon && !weapon->crosshair.parent().empty();
    const int goal = killsToEnd(gm.i_CurrentLevel, gm.y);
    // In level 5 the goal is 3, so gm.first at 1 leaves 2. Going past the goal still shows 0,
    // while -1 means there is nothing to count and hides the text.
    const int left = seated && goal > 0 ? std::max(goal - gm.first, 0) : -1;
    // The text is built again only when the number changes, not every frame.
    if (left == count) return;
    count = left;
    text.setActive(left >= 0);
    if (left >= 0) text.get<engine::TextMesh>().text = fmt::format("Enemies left: {}", left);
}

void EnemiesLeft::describe(engine::Describe<EnemiesLeft>& d) {
    d.ref<engine::TextMesh>("text", &EnemiesLeft::text).field("count", &EnemiesLeft::count);
}

}  // namespace game
