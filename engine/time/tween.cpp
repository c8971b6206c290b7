/*
 * Animates an object's position, rotation or scale towards a target over time. A TweenBuilder
 * collects a TweenSpec and hands it to the current store's TweenSystem when it is destroyed, which
 * only queues it. The next update() moves queued specs into the running list, where a newer tween
 * replaces the one on the same object and property, then advances the running tweens, drops the
 * finished ones and last sends the completion messages. Work that those messages request therefore
 * joins the following pass.
 */
#include "engine/time/tween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/time/clock.h"

namespace engine {

namespace {

// Frame steps are floats summed in doubles: an end that lands on a frame boundary must not slip a frame.
constexpr double kEndSlack = 1e-5;

// Negative, NaN and infinite input becomes 0, which the system reads as no delay, no speed or a
// jump straight to the target.
float sanitize(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.f;
}

// Bit k of the mask selects component k of the vectors.
bool has(Axes axes, int k) {
    return (static_cast<unsigned>(axes) >> k) & 1u;
}

}  // namespace

// ---- builder ------------------------------------------------------------------------------------

TweenBuilder::TweenBuilder(TweenSpec spec) : spec_(std::move(spec)), uncaught_(std::uncaught_exceptions()) {}

// Takes over the armed flag, so of a chain of moved builders only the last one submits the tween.
TweenBuilder::TweenBuilder(TweenBuilder&& other) noexcept
    : spec_(std::move(other.spec_)), armed_(std::exchange(other.armed_, false)), uncaught_(other.uncaught_) {}

// Submitting here lets a chained expression start its tween at the closing semicolon. The
// exception count is compared with the one at construction: 0 then and 1 now means the expression
// threw, and the tween is dropped, while a builder made and finished during an unwinding (1 and 1)
// still submits. Without a current store or a tween system the request is dropped silently.
TweenBuilder::~TweenBuilder() {
    if (!armed_ || std::uncaught_exceptions() > uncaught_) return;
    if (auto* store = ObjectStore::currentOrNull())
        if (auto* tweens = store->module<TweenSystem>()) tweens->request(std::move(spec_));
}

TweenBuilder& TweenBuilder::duration(float seconds) {
    spec_.duration = sanitize(seconds);
    return *this;
}
// A speed above 0 takes precedence over the duration; begin() turns it into seconds once the start
// value is known.
TweenBuilder& TweenBuilder::speed(float perSecond) {
    spec_.speed = sanitize(perSecond);
    return *this;
}
TweenBuilder& TweenBuilder::delay(float seconds) {
    spec_.delay = sanitize(seconds);
    return *this;
}
TweenBuilder& TweenBuilder::ease(Ease curve) {
    spec_.ease = curve;
    return *this;
}
TweenBuilder& TweenBuilder::loop(LoopType type) {
    spec_.loop = type;
    return *this;
}
TweenBuilder& TweenBuilder::ignoreTimeScale(bool ignore) {
    spec_.ignoreTimeScale = ignore;
    return *this;
}
// A later call replaces the earlier callback, and an empty operation name means no callback.
TweenBuilder& TweenBuilder::onComplete(GameObject target, std::string op) {
    spec_.callbackObject = target;
    spec_.callback = std::move(op);
    return *this;
}
// Only the behaviour's object is kept: the message goes to that object, not to this one behaviour.
TweenBuilder& TweenBuilder::onComplete(const Component& behaviour, std::string op) {
    return onComplete(behaviour.gameObject(), std::move(op));
}

namespace tween {

TweenBuilder to(GameObject object, TweenKind kind, Space space, Axes axes, glm::vec3 target, float duration) {
    // Fails at the call, where the mistake is; an object destroyed after this point just ends its
    // tween quietly in update().
    if (!object.alive())
        throw MissingObject(object.empty() ? "tween of an empty object handle"
                                           : "tween of a destroyed object");
    TweenSpec s;
    s.object = object;
    s.kind = kind;
    // Scale is read and written only as a local value, so a world space request is turned into a
    // local one.
    s.space = kind == TweenKind::Scale ? Space::Local : space;
    s.axes = axes;
    s.target = target;
    s.duration = sanitize(duration);
    return TweenBuilder(std::move(s));
}

// The zeros in the single-axis variants are placeholders: the mask keeps them from being applied.
TweenBuilder moveX(GameObject o, float x, float d) {
    return to(o, TweenKind::Move, Space::World, Axes::X, {x, 0, 0}, d);
}
TweenBuilder moveY(GameObject o, float y, float d) {
    return to(o, TweenKind::Move, Space::World, Axes::Y, {0, y, 0}, d);
}
TweenBuilder moveZ(GameObject o, float z, float d) {
    return to(o, TweenKind::Move, Space::World, Axes::Z, {0, 0, z}, d);
}
TweenBuilder move(GameObject o, glm::vec3 p, float d) {
    return to(o, TweenKind::Move, Space::World, Axes::XYZ, p, d);
}
TweenBuilder moveLocalX(GameObject o, float x, float d) {
    return to(o, TweenKind::Move, Space::Local, Axes::X, {x, 0, 0}, d);
}
TweenBuilder moveLocalY(GameObject o, float y, float d) {
    return to(o, TweenKind::Move, Space::Local, Axes::Y, {0, y, 0}, d);
}
TweenBuilder moveLocalZ(GameObject o, float z, float d) {
    return to(o, TweenKind::Move, Space::Local, Axes::Z, {0, 0, z}, d);
}
TweenBuilder moveLocal(GameObject o, glm::vec3 p, float d) {
    return to(o, TweenKind::Move, Space::Local, Axes::XYZ, p, d);
}

TweenBuilder rotateX(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::World, Axes::X, {a, 0, 0}, d);
}
TweenBuilder rotateY(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::World, Axes::Y, {0, a, 0}, d);
}
TweenBuilder rotateZ(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::World, Axes::Z, {0, 0, a}, d);
}
TweenBuilder rotate(GameObject o, glm::vec3 e, float d) {
    return to(o, TweenKind::Rotate, Space::World, Axes::XYZ, e, d);
}
TweenBuilder rotateLocalX(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::Local, Axes::X, {a, 0, 0}, d);
}
TweenBuilder rotateLocalY(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::Local, Axes::Y, {0, a, 0}, d);
}
TweenBuilder rotateLocalZ(GameObject o, float a, float d) {
    return to(o, TweenKind::Rotate, Space::Local, Axes::Z, {0, 0, a}, d);
}
TweenBuilder rotateLocal(GameObject o, glm::vec3 e, float d) {
    return to(o, TweenKind::Rotate, Space::Local, Axes::XYZ, e, d);
}

TweenBuilder scaleLocalX(GameObject o, float x, float d) {
    return to(o, TweenKind::Scale, Space::Local, Axes::X, {x, 0, 0}, d);
}
TweenBuilder scaleLocalY(GameObject o, float y, float d) {
    return to(o, TweenKind::Scale, Space::Local, Axes::Y, {0, y, 0}, d);
}
TweenBuilder scaleLocalZ(GameObject o, float z, float d) {
    return to(o, TweenKind::Scale, Space::Local, Axes::Z, {0, 0, z}, d);
}
TweenBuilder scaleLocal(GameObject o, glm::vec3 s, float d, Axes axes) {
    return to(o, TweenKind::Scale, Space::Local, axes, s, d);
}

}  // namespace tween

// ---- system -------------------------------------------------------------------------------------

struct TweenSystem::Impl {
    // One accepted tween. `from` and `length` mean nothing until begin() has set `started`.
    struct Active {
        TweenSpec spec;
        bool started = false;
        // Finished, replaced or stopped; the entry stays in place until compact(), because byKey
        // holds indices into the vector.
        bool dead = false;
        bool backward = false;  // ping-pong: on the way back
        double delayLeft = 0;
        double elapsed = 0;  // within the current leg or cycle
        double length = 0;   // seconds per leg or cycle
        glm::vec3 from{0.f};
    };
    // A copy of the callback, since the tween it came from may be erased before the message is
    // sent.
    struct Fired {
        GameObject object;
        std::string op;
    };

    Impl(ObjectStore& s, const Clock& c) : world(s), clock_(c) {}

    ObjectStore& world;
    const Clock& clock_;
    std::vector<Active> running;
    std::vector<TweenSpec> incoming;
    // Holds the newest tween of each key; its indices hold good only until entries are erased, so
    // compact() rebuilds it.
    std::unordered_map<uint64_t, uint32_t> byKey;  // (object, kind) -> index in running
    std::vector<Fired> fired;
    // Must be set wherever an entry of `running` is marked dead, or compact() returns early and
    // leaves it there.
    bool anyDead = false;

    // The generation is part of the key, so a new object in a reused slot does not match its
    // predecessor's tween. The kind takes the two lowest bits.
    static uint64_t key(GameObject o, TweenKind kind) {
        SlotId id = o.id();
        return (uint64_t(id.generation) << 32) | (uint64_t(id.index) << 2) | uint64_t(kind);
    }

    // Local properties are read and written on the object's data directly: a tween pass touches every
    // running tween's object, and the handle lookups of Transform would double its cost.
    static glm::vec3 current(const Active& a, ObjectData& d) {
        const TweenSpec& s = a.spec;
        const bool local = s.space == Space::Local;
        switch (s.kind) {
            case TweenKind::Move:
                return local ? d.localPosition : s.object.transform().position();
            case TweenKind::Rotate:
                return local ? eulerFromQuat(d.localRotation) : s.object.transform().eulerAngles();
            case TweenKind::Scale:
                return d.localScale;
        }
        return {};
    }

    void apply(const Active& a, ObjectData& d, float fraction) {
        const TweenSpec& s = a.spec;
        // Rotations build on the start angles: reading Euler angles back each pass could flip between
        // equivalent triples and throw the other axes around.
        glm::vec3 v = s.kind == TweenKind::Rotate ? a.from : current(a, d);
        // Selected axes run from start to target without taking a shorter way round: an angle from
        // 350 to 10 passes 180 at fraction 0.5. The other axes keep their live value for moves and
        // scales, so other code may drive them meanwhile, but stay at the start angles for
        // rotations.
        for (int k = 0; k < 3; ++k)
            if (has(s.axes, k)) v[k] = a.from[k] + (s.target[k] - a.from[k]) * fraction;
        const bool local = s.space == Space::Local;
        switch (s.kind) {
            case TweenKind::Move:
                // Returns past poseChanged below, which is needed only for the direct writes to
                // the object's data.
                if (!local) return s.object.transform().setPosition(v);
                d.localPosition = v;
                break;
            case TweenKind::Rotate:
                if (!local) return s.object.transform().setEulerAngles(v);
                d.localRotation = quatFromEuler(v);
                break;
            case TweenKind::Scale:
                d.localScale = v;
                break;
        }
        StoreInternal::poseChanged(
            world, d);  // local writes straight into the object: its world matrix is out of date
    }

    // Runs when the delay is over, so the tween starts from the value the object has then, not at
    // the time of the request.
    static void begin(Active& a, ObjectData& d) {
        a.started = true;
        a.from = current(a, d);
        const TweenSpec& s = a.spec;
        // Distance counts the selected axes only: offsets of 3 and 4 at speed 2 give 5 / 2 = 2.5
        // seconds. Already being at the target gives length 0, which ends the tween at once.
        if (s.speed > 0) {
            float dist2 = 0;
            for (int k = 0; k < 3; ++k)
                if (has(s.axes, k)) dist2 += (s.target[k] - a.from[k]) * (s.target[k] - a.from[k]);
            a.length = std::sqrt(dist2) / s.speed;
        } else {
            a.length = s.duration;
        }
    }

    // Moves one tween on by dt seconds; true when it ended a leg, a cycle or itself.
    bool advance(Active& a, ObjectData& d, double dt) {
        // The part of a step left after the delay goes into the motion. With a delay of 0.05 and
        // steps of 0.02, the third step finds 0.01 left and moves the tween on by 0.01.
        if (!a.started) {
            if (a.delayLeft > dt + kEndSlack) {
                a.delayLeft -= dt;
                return false;
            }
            dt = std::max(0.0, dt - a.delayLeft);
            a.delayLeft = 0;
            begin(a, d);
        }
        // Ends looping tweens too, and keeps a zero length out of the divisions below; the negated
        // test also catches NaN.
        if (!(a.length > 0)) {
            apply(a, d, 1.f);
            a.dead = true;
            return true;
        }
        a.elapsed += dt;
        bool ended = a.elapsed + kEndSlack >= a.length;
        switch (a.spec.loop) {
            case LoopType::None:
                if (ended) {
                    // Uses fraction 1 rather than the curve's value, so the tween ends on its
                    // target whatever the curve and the overshoot of the last step.
                    apply(a, d, 1.f);
                    a.dead = true;
                    return true;
                }
                apply(a, d, ease(a.spec.ease, float(a.elapsed / a.length)));
                return false;
            case LoopType::Loop:
            case LoopType::PingPong: {
                if (ended) {
                    // A long step may span several legs. With length 1 and 3.25 elapsed, 3 legs
                    // are done and 0.25 remains; a ping-pong turns round because 3 is odd, and
                    // stands at 0.75 before easing.
                    double legs = std::floor((a.elapsed + kEndSlack) / a.length);
                    // The slack can count a leg slightly before its end, which would leave a tiny
                    // negative remainder.
                    a.elapsed = std::max(0.0, a.elapsed - legs * a.length);
                    if (a.spec.loop == LoopType::PingPong && std::fmod(legs, 2.0) == 1.0)
                        a.backward = !a.backward;
                }
                float u = float(a.elapsed / a.length);
                apply(a, d, ease(a.spec.ease, a.backward ? 1.f - u : u));
                // True once per pass, however many legs it covered, so the callback is sent once.
                return ended;
            }
        }
        return false;
    }

    void add(TweenSpec spec) {
        const uint64_t k = key(spec.object, spec.kind);
        auto it = byKey.find(k);
        if (it != byKey.end()) {
            Active& old = running[it->second];
            // Repeating an identical request, say every frame, leaves the running tween alone
            // instead of restarting it.
            if (!old.dead && old.spec == spec) return;
            // The replaced tween stops where it is without its callback, and the new one picks up
            // from there.
            old.dead = true;
            anyDead = true;
        }
        Active a;
        // The delay and the key are read before the spec is moved from.
        a.delayLeft = spec.delay;
        a.spec = std::move(spec);
        byKey[k] = static_cast<uint32_t>(running.size());
        running.push_back(std::move(a));
    }

    void compact() {
        if (!anyDead) return;
        anyDead = false;
        // Erasing shifts the entries behind, so every index in byKey has to be built again.
        std::erase_if(running, [](const Active& a) { return a.dead; });
        byKey.clear();
        for (size_t i = 0; i < running.size(); ++i)
            byKey[key(running[i].spec.object, running[i].spec.kind)] = static_cast<uint32_t>(i);
    }

    void fire(const Fired& f) {
        if (world.sendMessage(f.object, f.op) > 0) return;
        // An unanswered message is reported only if the target still exists and is active;
        // otherwise it is dropped silently.
        const ObjectData* d = StoreInternal::data(world, f.object.id());
        if (d && d->activeInHierarchy)
            world.log().error(
                fmt::format("{}: tween completion: no behaviour has operation {}", d->name, f.op));
    }

    void update() {
        for (TweenSpec& s : incoming) add(std::move(s));
        incoming.clear();
        const Clock& clock = clock_;
        const double scaledDt = clock.deltaTime(), realDt = clock.unscaledDeltaTime();
        fired.clear();
        const size_t n = running.size();
        for (size_t i = 0; i < n; ++i) {
            Active& a = running[i];
            if (a.dead) continue;
            // Looked up afresh each pass, as the object may have been destroyed since; its tween
            // then ends without a callback.
            ObjectData* d = StoreInternal::data(world, a.spec.object.id());
            if (!d) {
                a.dead = true;
                anyDead = true;
                continue;
            }
            // A tween of an inactive object pauses, delay included, and goes on when the object is
            // active again.
            if (!d->activeInHierarchy) continue;
            bool ended = advance(a, *d, a.spec.ignoreTimeScale ? realDt : scaledDt);
            if (a.dead) anyDead = true;
            if (ended && !a.spec.callback.empty())
                fired.push_back(Fired{a.spec.callbackObject, a.spec.callback});
        }
        // Comes before the callbacks, so that they find finished tweens gone and byKey matching
        // the list.
        compact();
        // Callbacks may request tweens: those go to `incoming` and join the next pass.
        std::vector<Fired> calls = std::move(fired);
        fired.clear();
        for (const Fired& f : calls) fire(f);
    }
};

TweenSystem::TweenSystem(ObjectStore& store, const Clock& clock) : impl_(new Impl(store, clock)) {
    // Makes the system available to the builder's destructor, which finds it through the store.
    store.provide(this);
}

TweenSystem::~TweenSystem() {
    // Withdrawn before the state is deleted, so that a builder finishing later does not reach a
    // dead system.
    impl_->world.provide<TweenSystem>(nullptr);
    delete impl_;
}

void TweenSystem::request(TweenSpec spec) {
    impl_->incoming.push_back(std::move(spec));
}

void TweenSystem::stop(GameObject object) {
    // Requests still queued are dropped as well, or the object would start moving again in the
    // next pass.
    std::erase_if(impl_->incoming, [&](const TweenSpec& s) { return s.object == object; });
    for (auto& a : impl_->running)
        if (a.spec.object == object && !a.dead) {
            // Only marked, not erased, to keep the indices in byKey valid; the callback is not
            // sent.
            a.dead = true;
            impl_->anyDead = true;
        }
}

void TweenSystem::update() {
    impl_->update();
}

size_t TweenSystem::running() const {
    // Queued requests count too, so a replacement and the tween it will replace both count until
    // the next pass.
    size_t n = impl_->incoming.size();
    for (const auto& a : impl_->running) n += a.dead ? 0 : 1;
    return n;
}

bool TweenSystem::isTweening(GameObject object, TweenKind kind) const {
    for (const auto& s : impl_->incoming)
        if (s.object == object && s.kind == kind) return true;
    auto it = impl_->byKey.find(Impl::key(object, kind));
    // The map may still point at a dead entry between stop() and the next compact().
    return it != impl_->byKey.end() && !impl_->running[it->second].dead;
}

}  // namespace engine
