#pragma once
// Physics: the fixed step (step 2 of the frame), its trigger and collision events, and shape queries.
//
// Each step, in this order:
//   1. every non-kinematic Rigidbody (enabled, active in the hierarchy) moves by its velocity;
//   2. every collider that is enabled and active in the hierarchy is tested against every other one
//      (see collider.h for the shapes). Colliders that share a Rigidbody never pair up.
//      - a trigger pair: at least one side is a trigger and at least one side has a Rigidbody
//        (kinematic or not). Trigger enter when the overlap starts, trigger exit when it ends, or when
//        either side becomes disabled or inactive. No exit is sent when a side was destroyed.
//      - a contact pair: neither side is a trigger and at least one side has a non-kinematic Rigidbody.
//        Collision enter once when contact starts; again only after the pair separated.
//   3. the step's events are dispatched, in the order they were found (exits before enters), each
//      side in turn: the receiver is the collider's object, and also the object of its Rigidbody when
//      that is another one (a parent).
// Pairs are remembered between steps by collider id. A step with no collider and no body costs nothing.
//
// Dispatch (the step's, and the scenario runner's trigger-enter / collide): onTriggerEnter /
// onTriggerExit / onCollisionEnter of every behaviour on the target, enabled or not, while the target is
// alive and active in the hierarchy, each inside the world's error boundary. Before each callback the
// target, the behaviour and the other collider are looked up again: a callback may deactivate or destroy
// things, and a callback whose other side is gone is skipped.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/object_store.h"

namespace engine {

class ObjectStore;
class Clock;
class Collider;
class Rigidbody;
struct Collision;

struct LinecastHit {
    Collider* collider = nullptr;  // valid for the current callback only
    glm::vec3 point{0.f};
    float distance = 0.f;
};

class Physics final : private ComponentObserver {
public:
    // Colliders and bodies join when they are first awoken (the store tells).
    Physics(ObjectStore& store, const Clock& clock);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    void step();  // one fixed step of clock().fixedDeltaTime()

    void triggerEnter(GameObject target, Collider& other);
    void triggerExit(GameObject target, Collider& other);
    void collisionEnter(GameObject target, const Collision& collision);

    // Queries against the colliders taking part in the step (enabled, active), in their joining order.
    // Results point at colliders valid for the current callback only.
    std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, bool includeTriggers = true) const;
    // The first collider hit on the segment from `from` to `to`, nearest first.
    std::optional<LinecastHit> linecast(glm::vec3 from, glm::vec3 to, bool includeTriggers = true) const;

    float fixedDeltaTime() const;
    void join(Collider& c);
    void join(Rigidbody& b);
    size_t trackedPairs() const { return triggerPairs_.size() + contactPairs_.size(); }

private:
    struct Pair {
        SlotId a, b;  // collider ids, a before b in joining order
        friend bool operator<(const Pair& x, const Pair& y) {
            auto key = [](SlotId s) { return (uint64_t(s.index) << 32) | s.generation; };
            return std::pair(key(x.a), key(x.b)) < std::pair(key(y.a), key(y.b));
        }
    };
    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        GameObject target;
        SlotId other;  // the collider handed to the target's behaviours
        glm::vec3 relativeVelocity{0.f};
    };

    void integrate(float dt);
    std::vector<Collider*> participants() const;
    void dispatch(const Event& e);
    template <class F>
    void callBehaviours(GameObject target, SlotId other, const char* callback, F&& f);

    void joined(Component& c) override;

    ObjectStore& world_;
    const Clock& clock_;
    std::vector<SlotId> colliders_, bodies_;
    std::vector<Pair> triggerOrder_;  // the trigger pairs in the order they started
    std::set<Pair> triggerPairs_, contactPairs_;
};

}  // namespace engine
