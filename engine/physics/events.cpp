/*
 * Pairs up begin and end reports, orders them and delivers them to behaviours in two stages.
 * collect() matches ends against pairs_, sorts both groups and lets queue() expand each pair into
 * events for both sides, which wait in pending_. dispatch() then empties pending_ through send(),
 * which picks the callback and hands it to callBehaviours(). Events hold ids instead of collider
 * pointers, because a callback may destroy what a later event refers to; ids are therefore looked
 * up at queueing, at sending and before each receiver.
 */
#include "engine/physics/events.h"

#include <algorithm>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void PhysicsEvents::queue(std::vector<Event>& out, Kind kind, SlotId a, SlotId b, const ContactReport& r,
                          bool flip) {
    auto* ca = static_cast<Collider*>(world_.component(a));
    auto* cb = static_cast<Collider*>(world_.component(b));
    // A destroyed side gets no callback, and neither does its partner: there is no collider to hand over.
    if (!ca || !cb) return;
    // The report's normal and relative velocity are stated for its side a. When flip is set, ca is
    // the report's b, so ca gets the negated vectors and cb the unchanged ones. For a report of 7
    // against 3 where 3 joined first, 3 is called first with -normal, then 7 with normal.
    const float s = flip ? -1.f : 1.f;
    // Each side's receivers: its own object, and its body's object when the body sits on a parent.
    auto side = [&](Collider& self, Collider& other, float sign) {
        Event e{kind, self.gameObject(), other.id(), r.point, r.normal * sign, r.relativeVelocity * sign};
        out.push_back(e);
        // The second event differs only in its target. Without the test for a different object, a
        // collider sitting beside its Rigidbody would be called twice.
        if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != self.gameObject()) {
            e.target = rb->gameObject();
            out.push_back(e);
        }
    };
    side(*ca, *cb, s);
    side(*cb, *ca, -s);
}

void PhysicsEvents::collect(const std::vector<ContactReport>& reports,
                            const std::function<uint64_t(SlotId)>& joinOrder) {
    struct Ordered {
        ShapeKey first, second;  // first joined before second
        bool trigger;
        const ContactReport* report;
        bool flip;  // the report's a is second
        uint64_t order;
    };
    std::vector<Ordered> ends, begins;
    for (const ContactReport& r : reports) {
        const ShapePair pair = ShapePair::of(r.a, r.b, r.trigger);
        if (r.kind == ContactReport::Kind::End) {
            auto it = pairs_.find(pair);
            // An end whose begin is not tracked, for instance after reset(), raises no exit.
            if (it == pairs_.end()) continue;
            const Begun begun = it->second;
            pairs_.erase(it);
            // Restores the side order noted at the begin instead of asking joinOrder, so the exit
            // calls its receivers in the same order as the enter did.
            ends.push_back({begun.flip ? pair.b : pair.a, begun.flip ? pair.a : pair.b, pair.trigger, &r,
                            false, begun.order});
            continue;
        }
        const bool flip = joinOrder(slotOfShapeKey(r.b)) < joinOrder(slotOfShapeKey(r.a));
        begins.push_back({flip ? r.b : r.a, flip ? r.a : r.b, r.trigger, &r, flip, 0});
    }
    // Compares by the earlier collider first, then by the later one: pairs ranked (1,5), (2,3),
    // (1,4) are delivered as (1,4), (1,5), (2,3).
    std::sort(begins.begin(), begins.end(), [&](const Ordered& x, const Ordered& y) {
        const auto kx = std::pair(joinOrder(slotOfShapeKey(x.first)), joinOrder(slotOfShapeKey(x.second)));
        const auto ky = std::pair(joinOrder(slotOfShapeKey(y.first)), joinOrder(slotOfShapeKey(y.second)));
        return kx != ky ? kx < ky : x.trigger < y.trigger;
    });
    std::sort(ends.begin(), ends.end(), [](const Ordered& x, const Ordered& y) { return x.order < y.order; });

    std::vector<Event> triggerExits, collisionExits, triggerEnters, collisionEnters;
    for (const Ordered& o : ends) {
        ContactReport r = *o.report;
        // Exits carry no contact data, so whatever the report holds is zeroed in a copy; the
        // caller's reports stay untouched.
        r.point = r.normal = r.relativeVelocity = glm::vec3(0.f);
        queue(o.trigger ? triggerExits : collisionExits, o.trigger ? Kind::TriggerExit : Kind::CollisionExit,
              slotOfShapeKey(o.first), slotOfShapeKey(o.second), r, false);
    }
    for (const Ordered& o : begins) {
        const ShapePair pair = ShapePair::of(o.first, o.second, o.trigger);
        // ShapePair may hold the two keys in another order than joining, so the record notes
        // whether pair.b is the one that joined first. Ends were erased above, so a pair that ends
        // and begins again in one step gets a new record and a new place in the order.
        pairs_.emplace(pair, Begun{nextBegin_++, o.first != pair.a});
        queue(o.trigger ? triggerEnters : collisionEnters,
              o.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, slotOfShapeKey(o.first),
              slotOfShapeKey(o.second), *o.report, o.flip);
    }
    for (auto* list : {&triggerExits, &collisionExits, &triggerEnters, &collisionEnters})
        pending_.insert(pending_.end(), list->begin(), list->end());
}

void PhysicsEvents::dispatch() {
    // The queue is moved out before any callback runs, so a callback that leads to collect() or
    // reset() cannot disturb this loop. Events queued meanwhile wait for the next dispatch().
    std::vector<Event> events = std::move(pending_);
    pending_.clear();
    for (const Event& e : events) send(e);
}

void PhysicsEvents::send(const Event& e) {
    auto* other = static_cast<Collider*>(world_.component(e.other));
    if (!other) return;
    switch (e.kind) {
        case Kind::TriggerEnter:
            triggerEnter(e.target, *other);
            break;
        case Kind::TriggerExit:
            triggerExit(e.target, *other);
            break;
        case Kind::CollisionEnter:
            collisionEnter(e.target,
                           Collision{other->gameObject(), other, e.relativeVelocity, e.point, e.normal});
            break;
        case Kind::CollisionExit:
            collisionExit(e.target,
                          Collision{other->gameObject(), other, e.relativeVelocity, e.point, e.normal});
            break;
    }
}

template <class F>
void PhysicsEvents::callBehaviours(GameObject target, SlotId other, const char* callback, F&& f) {
    const ObjectData* d = StoreInternal::data(world_, target.id());
    if (!d || !d->activeInHierarchy) return;
    // Ids are gathered before the first call because a callback may add or remove components,
    // which would upset a loop over d->components. A behaviour added during the calls does not get
    // this event.
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->typeInfo().isBehaviour) receivers.push_back(c->id());
    for (SlotId id : receivers) {
        d = StoreInternal::data(world_, target.id());
        // Destroying or deactivating the target ends delivery to its remaining behaviours, as does
        // destroying the other collider below. A behaviour that is itself gone is merely skipped.
        if (!d || !d->activeInHierarchy) return;
        Component* o = other.empty() ? nullptr : world_.component(other);
        if (!other.empty() && !o) return;
        Component* c = world_.component(id);
        if (!c) continue;
        auto& b = static_cast<BehaviourBase&>(*c);
        world_.guarded(b, callback, [&] { f(b, static_cast<Collider*>(o)); });
    }
}

void PhysicsEvents::triggerEnter(GameObject target, Collider& other) {
    callBehaviours(target, other.id(), "onTriggerEnter",
                   [](BehaviourBase& b, Collider* o) { b.onTriggerEnter(*o); });
}

void PhysicsEvents::triggerExit(GameObject target, Collider& other) {
    callBehaviours(target, other.id(), "onTriggerExit",
                   [](BehaviourBase& b, Collider* o) { b.onTriggerExit(*o); });
}

void PhysicsEvents::collisionEnter(GameObject target, const Collision& collision) {
    // A Collision without a collider passes an empty id, for which callBehaviours() skips the
    // lookup and still calls the behaviours.
    SlotId other = collision.collider ? collision.collider->id() : SlotId{};
    callBehaviours(target, other, "onCollisionEnter",
                   [&](BehaviourBase& b, Collider*) { b.onCollisionEnter(collision); });
}

void PhysicsEvents::collisionExit(GameObject target, const Collision& collision) {
    SlotId other = collision.collider ? collision.collider->id() : SlotId{};
    callBehaviours(target, other, "onCollisionExit",
                   [&](BehaviourBase& b, Collider*) { b.onCollisionExit(collision); });
}

}  // namespace engine
