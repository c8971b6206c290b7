/*
 * Gives behaviours short calls that forward to the current world's objects, scheduler, clock and
 * log. The world is looked up on each call and not stored.
 */
#include "engine/runtime/behaviour.h"

#include "engine/runtime/world.h"
#include "engine/time/scheduler.h"

namespace engine {

World& Behaviour::world() const {
    return World::current();
}
GameObject Behaviour::find(std::string_view name) const {
    // Noted before the search, so names that match nothing are recorded too, along with the
    // behaviour's type.
    world().noteLookup(typeInfo(), name);
    return world().objects().find(name);
}
GameObject Behaviour::findWithTag(std::string_view tag) const {
    return world().objects().findWithTag(tag);
}
std::vector<GameObject> Behaviour::findAllWithTag(std::string_view tag) const {
    return world().objects().findAllWithTag(tag);
}
void Behaviour::invoke(std::string_view op, float seconds) {
    // Passes the behaviour's id instead of a pointer, and its own copy of the name, since the
    // caller's view may be gone when the delay ends.
    world().scheduler().invoke(id(), std::string(op), seconds);
}
void Behaviour::startRoutine(Routine routine, std::string_view name) {
    world().scheduler().start(id(), std::move(routine), std::string(name));
}
void Behaviour::destroy(GameObject object) {
    world().objects().destroy(object);
}
void Behaviour::destroy(Component& component) {
    world().objects().destroy(component);
}
void Behaviour::dontDestroyOnLoad(GameObject object) {
    world().objects().markPersistent(object);
}
float Behaviour::deltaTime() const {
    return world().clock().deltaTime();
}
void Behaviour::log(std::string text) const {
    world().log().info(std::move(text));
}

}  // namespace engine
