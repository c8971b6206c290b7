#pragma once
// PhysicsEvents: turns a backend's begin/end reports into trigger and collision callbacks, buffered per
// step and dispatched after it, with every handle looked up again before its callback. Which pairs
// began and ended is the backend's to say (each pair begins once and ends once, PairDiff in
// backend.h); the order of delivery and the receivers are the ones physics.h documents, and this class
// is where they are kept, whatever the backend.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/physics/backend.h"

namespace engine {

class ObjectStore;
class Collider;
class BehaviourBase;
struct Collision;

// Collider ids travel through backends as shape keys.
inline ShapeKey shapeKeyOf(SlotId id) {
    return (uint64_t(id.generation) << 32) | id.index;
}
inline SlotId slotOfShapeKey(ShapeKey key) {
    return SlotId{uint32_t(key & 0xffffffffu), uint32_t(key >> 32)};
}

class PhysicsEvents {
public:
    explicit PhysicsEvents(ObjectStore& store) : world_(store) {}

    // Takes one step's reports and queues its callbacks. `joinOrder` ranks a collider by when it joined:
    // the pairs that began in one step are taken in that order, earlier collider first.
    void collect(const std::vector<ContactReport>& reports, const std::function<uint64_t(SlotId)>& joinOrder);
    // Runs the queued callbacks: trigger exits, collision exits (each in the order those pairs began),
    // then trigger enters, then collision enters.
    void dispatch();

    // One callback kind on every behaviour of the target (the scenario runner's synthesised events too).
    void triggerEnter(GameObject target, Collider& other);
    void triggerExit(GameObject target, Collider& other);
    void collisionEnter(GameObject target, const Collision& collision);
    void collisionExit(GameObject target, const Collision& collision);

    size_t trackedPairs() const { return pairs_.size(); }
    // Forgets every pair under way and every queued callback (a new backend).
    void reset() {
        pairs_.clear();
        pending_.clear();
    }

private:
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        Kind kind;
        GameObject target;
        SlotId other;  // the collider handed to the target's behaviours
        glm::vec3 point{0.f}, normal{0.f}, relativeVelocity{0.f};
    };
    // A pair under way: when it began among the others, and which of its shapes joined first (b when
    // flipped), the side whose receivers are called first.
    struct Begun {
        uint64_t order;
        bool flip;
    };

    void queue(std::vector<Event>& out, Kind kind, SlotId a, SlotId b, const ContactReport& r, bool flip);
    void send(const Event& e);
    template <class F>
    void callBehaviours(GameObject target, SlotId other, const char* callback, F&& f);

    ObjectStore& world_;
    std::map<ShapePair, Begun> pairs_;  // begun and not ended
    uint64_t nextBegin_ = 0;
    std::vector<Event> pending_;
};

}  // namespace engine
