#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store.h"
#include "engine/time/clock.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;

bool takesPart(const Component& c) {
    return c.enabled && c.gameObject().activeInHierarchy();
}

// Entry parameter of the slab test: the segment's first t in [0, 1] inside the box, or nothing.
std::optional<float> segmentBox(glm::vec3 from, glm::vec3 d, const Bounds& b) {
    float t0 = 0.f, t1 = 1.f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < b.min[i] || from[i] > b.max[i]) return std::nullopt;
            continue;
        }
        float a = (b.min[i] - from[i]) / d[i], c = (b.max[i] - from[i]) / d[i];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return std::nullopt;
    }
    return t0;
}

std::optional<float> segmentSphere(glm::vec3 from, glm::vec3 d, glm::vec3 c, float r) {
    glm::vec3 m = from - c;
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.f) return 0.f;  // starts inside
    float a = glm::dot(d, d);
    if (a < 1e-12f) return std::nullopt;
    float b = glm::dot(m, d);
    float disc = b * b - a * cc;
    if (disc < 0.f) return std::nullopt;
    float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.f || t > 1.f) return std::nullopt;
    return t;
}

}  // namespace

void Rigidbody::addForce(glm::vec3 force) {
    if (mass <= 0.f) return;
    Physics* physics = ObjectStore::current().module<Physics>();
    velocity += force * (physics ? physics->fixedDeltaTime() / mass : 0.f);
}

Physics::Physics(ObjectStore& store, const Clock& clock) : world_(store), clock_(clock) {
    store.provide(this);
    store.observe<Collider>(*this);
    store.observe<Rigidbody>(*this);
}

Physics::~Physics() {
    world_.unobserve(*this);
    world_.provide<Physics>(nullptr);
}

float Physics::fixedDeltaTime() const { return clock_.fixedDeltaTime(); }

void Physics::joined(Component& c) {
    if (auto* collider = dynamic_cast<Collider*>(&c)) join(*collider);
    if (auto* body = dynamic_cast<Rigidbody*>(&c)) join(*body);
}

void Physics::join(Collider& c) {
    colliders_.push_back(c.id());
}
void Physics::join(Rigidbody& b) {
    bodies_.push_back(b.id());
}

void Physics::integrate(float dt) {
    std::erase_if(bodies_, [&](SlotId id) { return world_.component(id) == nullptr; });
    for (SlotId id : bodies_) {
        auto& rb = static_cast<Rigidbody&>(*world_.component(id));
        if (rb.isKinematic || !takesPart(rb)) continue;
        if (rb.useGravity) rb.velocity.y -= kGravity * dt;
        if (rb.velocity == glm::vec3(0.f)) continue;
        Transform t = rb.transform();
        t.setPosition(t.position() + rb.velocity * dt);
    }
}

std::vector<Collider*> Physics::participants() const {
    std::vector<Collider*> out;
    out.reserve(colliders_.size());
    for (SlotId id : colliders_)
        if (Component* c = world_.component(id); c && takesPart(*c)) out.push_back(static_cast<Collider*>(c));
    return out;
}

void Physics::step() {
    if (bodies_.empty() && colliders_.empty() && triggerPairs_.empty() && contactPairs_.empty()) return;
    integrate(clock_.fixedDeltaTime());
    std::erase_if(colliders_, [&](SlotId id) { return world_.component(id) == nullptr; });

    const std::vector<Collider*> cs = participants();
    std::vector<Rigidbody*> rbs(cs.size());
    for (size_t i = 0; i < cs.size(); ++i) rbs[i] = cs[i]->attachedRigidbody();

    std::vector<Pair> triggersNow;
    std::set<Pair> contactsNow;
    std::vector<Event> exits, enters, contacts;
    auto addEvents = [](std::vector<Event>& events, EventKind kind, Collider& a, Collider& b,
                        glm::vec3 relA) {
        // Each side's receivers: its own object, and its body's object when the body sits on a parent.
        auto side = [&](Collider& self, Collider& other, glm::vec3 rel) {
            events.push_back(Event{kind, self.gameObject(), other.id(), rel});
            if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != self.gameObject())
                events.push_back(Event{kind, rb->gameObject(), other.id(), rel});
        };
        side(a, b, relA);
        side(b, a, -relA);
    };

    // Every pair needs a body on one side, so only colliders with a body lead: level geometry, however
    // large, is never tested against itself. Pairs are then taken in joining order, for the same
    // events in the same order whatever the bodies.
    std::vector<std::pair<size_t, size_t>> candidates;
    for (size_t k = 0; k < cs.size(); ++k) {
        if (!rbs[k]) continue;
        for (size_t m = 0; m < cs.size(); ++m)
            if (m != k && !(rbs[m] && m < k)) candidates.emplace_back(std::min(k, m), std::max(k, m));
    }
    std::sort(candidates.begin(), candidates.end());
    for (auto [i, j] : candidates) {
        Collider &a = *cs[i], &b = *cs[j];
        Rigidbody *ra = rbs[i], *rb = rbs[j];
        if (ra && ra == rb) continue;
        const bool trigger = (a.isTrigger || b.isTrigger) && (ra || rb);
        const bool contact =
            !a.isTrigger && !b.isTrigger && ((ra && !ra->isKinematic) || (rb && !rb->isKinematic));
        if (!trigger && !contact) continue;
        if (!a.overlaps(b)) continue;
        Pair p{a.id(), b.id()};
        if (trigger) {
            triggersNow.push_back(p);
        } else {
            contactsNow.insert(p);
            if (!contactPairs_.count(p)) {
                glm::vec3 va = ra ? ra->velocity : glm::vec3(0.f), vb = rb ? rb->velocity : glm::vec3(0.f);
                addEvents(contacts, EventKind::CollisionEnter, a, b, va - vb);
            }
        }
    }

    // Exits first (in the order those overlaps began), then the overlaps that began in this step.
    std::set<Pair> nowSet(triggersNow.begin(), triggersNow.end());
    std::vector<Pair> order;
    for (const Pair& p : triggerOrder_) {
        if (nowSet.count(p)) {
            order.push_back(p);
            continue;
        }
        // A destroyed side gets no exit, and neither does its partner: there is no collider to hand over.
        auto* a = static_cast<Collider*>(world_.component(p.a));
        auto* b = static_cast<Collider*>(world_.component(p.b));
        if (!a || !b) continue;
        addEvents(exits, EventKind::TriggerExit, *a, *b, glm::vec3(0.f));
    }
    for (const Pair& p : triggersNow) {
        if (triggerPairs_.count(p)) continue;
        order.push_back(p);
        addEvents(enters, EventKind::TriggerEnter, *static_cast<Collider*>(world_.component(p.a)),
                  *static_cast<Collider*>(world_.component(p.b)), glm::vec3(0.f));
    }
    triggerOrder_ = std::move(order);
    triggerPairs_ = std::move(nowSet);
    contactPairs_ = std::move(contactsNow);

    for (const Event& e : exits) dispatch(e);
    for (const Event& e : enters) dispatch(e);
    for (const Event& e : contacts) dispatch(e);
}

void Physics::dispatch(const Event& e) {
    auto* other = static_cast<Collider*>(world_.component(e.other));
    if (!other) return;
    switch (e.kind) {
        case EventKind::TriggerEnter:
            triggerEnter(e.target, *other);
            break;
        case EventKind::TriggerExit:
            triggerExit(e.target, *other);
            break;
        case EventKind::CollisionEnter:
            collisionEnter(e.target, Collision{other->gameObject(), other, e.relativeVelocity});
            break;
    }
}

template <class F>
void Physics::callBehaviours(GameObject target, SlotId other, const char* callback, F&& f) {
    const ObjectData* d = world_.data(target.id());
    if (!d || !d->activeInHierarchy) return;
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->typeInfo().isBehaviour) receivers.push_back(c->id());
    for (SlotId id : receivers) {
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

void Physics::triggerEnter(GameObject target, Collider& other) {
    callBehaviours(target, other.id(), "onTriggerEnter",
                   [](BehaviourBase& b, Collider* o) { b.onTriggerEnter(*o); });
}

void Physics::triggerExit(GameObject target, Collider& other) {
    callBehaviours(target, other.id(), "onTriggerExit",
                   [](BehaviourBase& b, Collider* o) { b.onTriggerExit(*o); });
}

void Physics::collisionEnter(GameObject target, const Collision& collision) {
    SlotId other = collision.collider ? collision.collider->id() : SlotId{};
    callBehaviours(target, other, "onCollisionEnter",
                   [&](BehaviourBase& b, Collider*) { b.onCollisionEnter(collision); });
}

std::vector<Collider*> Physics::overlapSphere(glm::vec3 center, float radius, bool includeTriggers) const {
    std::vector<Collider*> out;
    for (Collider* c : participants()) {
        if (c->isTrigger && !includeTriggers) continue;
        glm::vec3 d = c->closestPoint(center) - center;
        if (glm::dot(d, d) <= radius * radius) out.push_back(c);
    }
    return out;
}

std::optional<LinecastHit> Physics::linecast(glm::vec3 from, glm::vec3 to, bool includeTriggers) const {
    std::optional<LinecastHit> best;
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    for (Collider* c : participants()) {
        if (c->isTrigger && !includeTriggers) continue;
        std::optional<float> t;
        if (c->isSphere()) {
            auto* s = static_cast<SphereCollider*>(c);
            t = segmentSphere(from, d, s->worldPosition(), s->worldRadius());
        } else {
            t = segmentBox(from, d, c->bounds());
        }
        if (t && (!best || *t * len < best->distance)) best = LinecastHit{c, from + d * *t, *t * len};
    }
    return best;
}

}  // namespace engine
