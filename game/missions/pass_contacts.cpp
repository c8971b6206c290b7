/*
 * Hands the trigger and collision callbacks of the player's current car on to the level rules that
 * sit on "Model_Sedan", so they also apply while the player drives another car. Each callback goes
 * through pass, which decides whether to forward and then calls GameWin, gameover and
 * gameoverTrigger in that order, leaving out those the sedan lacks.
 */
#include "game/missions/pass_contacts.h"

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/runtime/world.h"
#include "game/missions/game_win.h"
#include "game/missions/gameover.h"
#include "game/missions/gameover_trigger.h"

namespace game {

using engine::GameObject;

namespace {

// The car whose body this collider is part of: the nearest object up the hierarchy that drives.
const engine::VehicleController* carOf(GameObject o) {
    // Starts with the object itself, so a collider on the car's own object counts; an empty parent
    // ends the walk.
    for (; o; o = o.transform().parent())
        if (auto* car = o.tryGet<engine::VehicleController>()) return car;
    return nullptr;
}

// A missing component becomes an empty handle, which each then skips.
template <class T>
engine::Handle<T> handleTo(T* c) {
    return c ? engine::Handle<T>(*c) : engine::Handle<T>{};
}

}  // namespace

// Forwards nothing if the car is not the player's, if it is the sedan itself, or if the sedan is
// missing or inactive.
template <class F>
void PassContacts::pass(const char* callback, F&& f) {
    const engine::VehicleController* car = carOf(gameObject());
    if (!car || !car->playersCar()) return;
    GameObject sedan = find("Model_Sedan");
    if (!sedan || car->gameObject() == sedan || !sedan.activeInHierarchy()) return;
    engine::ObjectStore& objects = world().objects();
    // Looked up again before each rule: a rule may end the level and take things away.
    auto each = [&](auto handle) {
        if (handle) objects.guarded(handle.get(), callback, [&] { f(handle.get()); });
    };
    // All three handles are taken before the first rule runs.
    auto win = handleTo(sedan.tryGet<GameWin>());
    auto over = handleTo(sedan.tryGet<gameover>());
    auto traffic = handleTo(sedan.tryGet<gameoverTrigger>());
    each(win);
    each(over);
    each(traffic);
}

void PassContacts::onTriggerEnter(engine::Collider& other) {
    // Held as a handle because an earlier rule may remove the other collider; the remaining rules
    // are then not called with it.
    engine::Handle<engine::Collider> o = other;
    pass("onTriggerEnter", [&](engine::BehaviourBase& b) {
        if (o) b.onTriggerEnter(o.get());
    });
}

void PassContacts::onTriggerExit(engine::Collider& other) {
    engine::Handle<engine::Collider> o = other;
    pass("onTriggerExit", [&](engine::BehaviourBase& b) {
        if (o) b.onTriggerExit(o.get());
    });
}

void PassContacts::onCollisionEnter(const engine::Collision& collision) {
    pass("onCollisionEnter", [&](engine::BehaviourBase& b) { b.onCollisionEnter(collision); });
}

void PassContacts::onCollisionExit(const engine::Collision& collision) {
    pass("onCollisionExit", [&](engine::BehaviourBase& b) { b.onCollisionExit(collision); });
}

void PassContacts::describe(engine::Describe<PassContacts>& d) {
    d.finds("Model_Sedan");
}

}  // namespace game
