/*
 * Turns a step's contact reports into queued callbacks and runs them later. collect() matches the
 * reports against the pairs under way in pairs_, puts begins and ends in a fixed order and has
 * queue() write an event for each receiver; dispatch() then sends them one by one. An event names
 * the other collider by id instead of pointer, because an earlier callback may destroy it.
 * callBehaviours() therefore looks both sides up again before each call.
 */
#include "engine/physics/events.h"

#include <algorithm>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void PhysicsEvents::queue(std::vector<Event>& out, Kind kind, SlotId a, SlotId b, const ContactReport& r,
                          bool flip) {
    auto* ca = static_cast<Collider*>(world_.component(a));
    auto* cb = static_cast<Collider*>(world_.component(b));
    // A destroyed side gets no callback, and neither does its partner: there is no collider to hand over.
    if (!ca || !cb) return;
    // The report's normal and velocity are stated for its own `a`. When the pair holds the sides
    // the other way round both change sign, so each receiver gets them as seen from its side.
    const float s = flip ? -1.f : 1.f;
    // Each side's receivers: its own object, and its body's object when the body sits on a parent.
    auto side = [&](Collider& self, Collider& other, float sign) {
        Event e{kind, self.gameObject(), other.id(), r.point, r.normal * sign, r.relativeVelocity * sign};
        out.push_back(e);
        // A body on the collider's own object is left out, or that object would get the same event
        // twice.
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
        PairKey key;
        const ContactReport* report;
        bool flip;  // the report's a is the pair's b
        uint64_t order;
    };
    std::vector<Ordered> ends, begins;
    for (const ContactReport& r : reports) {
        const SlotId sa = slotOfShapeKey(r.a), sb = slotOfShapeKey(r.b);
        if (r.kind == ContactReport::Kind::End) {
            // Ended pairs are known by either order of their shapes.
            for (bool flip : {false, true}) {
                // Both orders are tried because the end may name its sides the other way round
                // from the key. An end that matches neither is dropped.
                PairKey k{flip ? r.b : r.a, flip ? r.a : r.b, r.trigger};
                auto it = pairs_.find(k);
                if (it == pairs_.end()) continue;
                ends.push_back({k, &r, flip, it->second});
                pairs_.erase(it);
                break;
            }
            continue;
        }
        // The collider that joined earlier becomes the key's `a`: if r.a joined 7th and r.b 3rd,
        // flip is true and the key is (r.b, r.a).
        const bool flip = joinOrder(sb) < joinOrder(sa);
        PairKey k{flip ? r.b : r.a, flip ? r.a : r.b, r.trigger};
        if (pairs_.count(k)) continue;
        begins.push_back({k, &r, flip, 0});
    }
    // Sorting by join rank frees the callback order from the order the backend found the contacts
    // in. Ranks (2, 9) come before (3, 4).
    std::sort(begins.begin(), begins.end(), [&](const Ordered& x, const Ordered& y) {
        const auto kx = std::pair(joinOrder(slotOfShapeKey(x.key.a)), joinOrder(slotOfShapeKey(x.key.b)));
        const auto ky = std::pair(joinOrder(slotOfShapeKey(y.key.a)), joinOrder(slotOfShapeKey(y.key.b)));
        return kx != ky ? kx < ky : x.key.trigger < y.key.trigger;
    });
    std::sort(ends.begin(), ends.end(), [](const Ordered& x, const Ordered& y) { return x.order < y.order; });

    std::vector<Event> triggerExits, collisionExits, triggerEnters, collisionEnters;
    for (const Ordered& o : ends) {
        ContactReport r = *o.report;
        // Exits carry zero vectors whatever the report held, so the sign given by flip does not
        // matter for them.
        r.point = r.normal = r.relativeVelocity = glm::vec3(0.f);
        queue(o.key.trigger ? triggerExits : collisionExits,
              o.key.trigger ? Kind::TriggerExit : Kind::CollisionExit, slotOfShapeKey(o.key.a),
              slotOfShapeKey(o.key.b), r, false);
    }
    for (const Ordered& o : begins) {
        // Numbered after the sort, so that later exits can follow the order of the enters.
        pairs_.emplace(o.key, nextBegin_++);
        queue(o.key.trigger ? triggerEnters : collisionEnters,
              o.key.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, slotOfShapeKey(o.key.a),
              slotOfShapeKey(o.key.b), *o.report, o.flip);
    }
    for (auto* list : {&triggerExits, &collisionExits, &triggerEnters, &collisionEnters})
        pending_.insert(pending_.end(), list->begin(), list->end());
}

void PhysicsEvents::dispatch() {
    // Taking the list out first lets a callback queue new events without disturbing this loop;
    // those wait for the next dispatch().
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
    const ObjectData* d = world_.data(target.id());
    if (!d || !d->activeInHierarchy) return;
    // Ids are gathered first because a callback may add or remove components. A behaviour added by
    // one of these callbacks does not get this event.
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->typeInfo().isBehaviour) receivers.push_back(c->id());
    for (SlotId id : receivers) {
        // Repeated for each receiver: once the target is destroyed or inactive, or the other
        // collider is gone, the remaining calls are dropped. A receiver that is itself gone is
        // only skipped.
        d = world_.data(target.id());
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
    // Without a collider the id stays empty; callBehaviours() then has nothing to look up and
    // still makes the calls.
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
