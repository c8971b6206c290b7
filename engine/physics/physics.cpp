#include "engine/physics/physics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_settings.h"
#include "engine/time/clock.h"

namespace engine {

namespace {

bool takesPart(const Component& c) {
    return c.enabled && c.gameObject().activeInHierarchy();
}

uint64_t keyOf(SlotId id) {
    return shapeKeyOf(id);
}

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool finite(const Pose& p) {
    return finite(p.position) && finite(p.rotation);
}

Pose worldPose(Transform t) {
    if (t.parent().empty()) return Pose{t.localPosition(), t.localRotation()};  // the same values, cheaper
    return Pose{t.position(), t.rotation()};
}

// The object's scale in the world, as the product of its own and its parents' scales.
glm::vec3 lossyScale(GameObject o) {
    glm::vec3 s{1.f};
    for (; !o.empty(); o = o.parent()) s *= o.transform().localScale();
    return s;
}

// Bit for bit the same: what the step wrote is read back unchanged, so a change is a write by code.
// (glm's vectors and quaternions are their floats, with no padding.)
template <class T>
bool same(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What a body's props are made of, to tell with one comparison whether any changed.
struct BodyFields {
    float mass = 0.f, drag = 0.f, angularDrag = 0.f;
    int32_t layer = 0;
    bool rigidbody = false, isKinematic = false, enabled = false, useGravity = false;
    bool freeze[6] = {};
    bool frozen = false, unused = false;  // no padding: compared as bytes
};
static_assert(sizeof(BodyFields) == 28);

BodyFields fieldsOf(const Rigidbody* rb, int layer, bool frozen) {
    BodyFields f;
    f.layer = layer;
    f.frozen = frozen;
    if (!rb) return f;
    f.mass = rb->mass;
    f.drag = rb->drag;
    f.angularDrag = rb->angularDrag;
    f.rigidbody = true;
    f.isKinematic = rb->isKinematic;
    f.enabled = rb->enabled;
    f.useGravity = rb->useGravity;
    f.freeze[0] = rb->freezePositionX;
    f.freeze[1] = rb->freezePositionY;
    f.freeze[2] = rb->freezePositionZ;
    f.freeze[3] = rb->freezeRotationX;
    f.freeze[4] = rb->freezeRotationY;
    f.freeze[5] = rb->freezeRotationZ;
    return f;
}

// Whether fieldsOf(rb, layer, frozen) would give `f` again, read straight from the component: a record
// just built on the stack from single fields is slow to read back in words, and the step asks for every
// body.
bool sameFields(const BodyFields& f, const Rigidbody* rb, int layer, bool frozen) {
    if (f.layer != layer || f.frozen != frozen || f.rigidbody != (rb != nullptr)) return false;
    if (!rb) return true;  // then the rest is as fieldsOf leaves it
    return same(f.mass, rb->mass) && same(f.drag, rb->drag) && same(f.angularDrag, rb->angularDrag) &&
           f.isKinematic == rb->isKinematic && f.enabled == rb->enabled && f.useGravity == rb->useGravity &&
           f.freeze[0] == rb->freezePositionX && f.freeze[1] == rb->freezePositionY &&
           f.freeze[2] == rb->freezePositionZ && f.freeze[3] == rb->freezeRotationX &&
           f.freeze[4] == rb->freezeRotationY && f.freeze[5] == rb->freezeRotationZ;
}

}  // namespace

struct PhysicsInternal::Body {
    // What every step reads first (two cache lines), then the rest.
    BodyFields fields;     // what props were made of
    Pose seen;             // the transform's world pose as last handed over or written back
    glm::vec3 scale{0.f};  // the object's world scale the shapes were made for
    // The object's poseVersion when `seen` and `scale` were read, and whether its world matrix was up
    // to date then: from an up-to-date matrix every move of the object or a parent bumps the version,
    // so the same version again means the same pose and scale.
    uint32_t poseVersion = 0;
    glm::vec3 velocity{0.f},
        angularVelocity{0.f};  // the Rigidbody's fields as last handed over or written back
    bool poseSure = false;
    bool frozen = false;
    bool wanted = false;
    BodyId id = 0;
    BodyProps props;
    Pose backend;      // the backend's pose as last set or read
    uint64_t key = 0;  // the Rigidbody's, or the collider's for level geometry
    SlotId rigidbody;  // empty for level geometry
    std::vector<Shape> shapes;
};

ValueProblems Rigidbody::problems(const Rigidbody& b) {
    ValueProblems out;
    if (!b.isKinematic && !(std::isfinite(b.mass) && b.mass > 0.f))
        out.emplace_back("mass",
                         fmt::format("a dynamic body needs a mass above 0 (it is {}); give it its mass in "
                                     "kg, or make it kinematic",
                                     b.mass));
    if (!(b.drag >= 0.f) || !std::isfinite(b.drag))
        out.emplace_back("drag", fmt::format("must be 0 or more (it is {})", b.drag));
    if (!(b.angularDrag >= 0.f) || !std::isfinite(b.angularDrag))
        out.emplace_back("angularDrag", fmt::format("must be 0 or more (it is {})", b.angularDrag));
    return out;
}

void Rigidbody::addForce(glm::vec3 force) {
    if (mass <= 0.f) return;
    Physics* physics = ObjectStore::current().module<Physics>();
    velocity += force * (physics ? physics->fixedDeltaTime() / mass : 0.f);
}

PhysicsInternal::PhysicsInternal(ObjectStore& store, const Clock& clock, const AppSettings* settings)
    : world_(store),
      clock_(clock),
      settings_(settings),
      backend_(makePhysicsBackend(defaultPhysicsBackend())),
      events_(store) {
    if (settings && settings->has("physics.backend")) {
        const std::string name = settings->get("physics.backend");
        if (auto chosen = makePhysicsBackend(name))
            backend_ = std::move(chosen);
        else
            store.log().error("settings.json: physics.backend: no backend named \"" + name +
                              "\"; running on \"" + backend_->name() + "\"");
    }
}

PhysicsInternal::~PhysicsInternal() {
    world_.unobserve(*this);
}

void PhysicsInternal::joined(Component& c) {
    if (auto* collider = dynamic_cast<Collider*>(&c)) join(*collider);
    if (auto* body = dynamic_cast<Rigidbody*>(&c)) join(*body);
}

void PhysicsInternal::useBackend(std::unique_ptr<PhysicsBackend> backend) {
    backend_ = std::move(backend);
    regroup_ = true;
    wants_.clear();
    bodies_.clear();
    order_.clear();
    byId_.clear();
    events_.reset();
    backend_->setGravity(gravity_);
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            if (!layers_.collide(a, b)) backend_->setLayerCollision(a, b, false);
}

void PhysicsInternal::setLayerCollision(int a, int b, bool collide) {
    layers_.set(a, b, collide);
    backend_->setLayerCollision(a & 31, b & 31, collide);
}

void PhysicsInternal::loadLayers() {
    layersLoaded_ = true;
    static const AppSettings none;
    const AppSettings& s = settings_ ? *settings_ : none;
    layerNames_ = s.getList("physics.layers");
    if (layerNames_.size() > 32) {
        world_.log().error("settings.json: physics.layers: at most 32 layers; the rest are ignored");
        layerNames_.resize(32);
    }
    for (const std::string& pair : s.getList("physics.ignore")) {
        const size_t slash = pair.find('/');
        const int a = slash == std::string::npos ? -1 : layerNamed(pair.substr(0, slash));
        const int b = slash == std::string::npos ? -1 : layerNamed(pair.substr(slash + 1));
        if (a < 0 || b < 0) {
            world_.log().error("settings.json: physics.ignore: \"" + pair +
                               "\" is not two layer names of physics.layers joined by /; ignored");
            continue;
        }
        setLayerCollision(a, b, false);
    }
}

int PhysicsInternal::layerNamed(std::string_view name) {
    if (!layersLoaded_) loadLayers();
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

void PhysicsInternal::join(Collider& c) {
    regroup_ = true;
    colliders_.push_back(c.id());
    joined_[keyOf(c.id())] = nextJoin_++;
    empty_ = false;
}

void PhysicsInternal::join(Rigidbody& b) {
    regroup_ = true;
    rigidbodies_.push_back(b.id());
    empty_ = false;
}

Rigidbody* PhysicsInternal::bodyOf(const Collider& c) {
    // attachedRigidbody() by the type's record rather than a cast: the step asks for every collider.
    if (!rigidbodyType_) rigidbodyType_ = world_.registry().infoOf<Rigidbody>();
    for (const ObjectData* d = StoreInternal::data(world_, c.gameObject().id()); d;
         d = d->parent.empty() ? nullptr : StoreInternal::data(world_, d->parent.id()))
        for (const auto& comp : d->components)
            if (&comp->typeInfo() == rigidbodyType_) return static_cast<Rigidbody*>(comp.get());
    return nullptr;
}

uint64_t PhysicsInternal::joinOrder(SlotId collider) const {
    auto it = joined_.find(keyOf(collider));
    return it == joined_.end() ? std::numeric_limits<uint64_t>::max() : it->second;
}

void PhysicsInternal::freeze(Body& b, const char* what) {
    b.frozen = true;
    b.props.type = BodyType::Kinematic;
    backend_->setProps(b.id, b.props);
    backend_->setPose(b.id, b.backend);
    backend_->setVelocity(b.id, glm::vec3(0.f), glm::vec3(0.f));
    b.velocity = b.angularVelocity = glm::vec3(0.f);
    auto* rb = static_cast<Rigidbody*>(world_.component(b.rigidbody));
    if (rb) {
        rb->velocity = rb->angularVelocity = glm::vec3(0.f);
        world_.log().error(rb->gameObject().name() + ": Rigidbody: " + what +
                           "; the body is frozen where it was");
    }
}

void PhysicsInternal::sync() {
    if (!layersLoaded_) loadLayers();
    const bool regroup = regroup_ || StoreInternal::hierarchyVersion(world_) != hierarchySeen_;
    if (regroup) group();
    handOver(regroup);
}

void PhysicsInternal::group() {
    regroup_ = false;
    hierarchySeen_ = StoreInternal::hierarchyVersion(world_);
    auto dead = [&](SlotId id) { return world_.component(id) == nullptr; };
    std::erase_if(rigidbodies_, dead);
    for (SlotId id : colliders_)
        if (dead(id)) joined_.erase(keyOf(id));
    std::erase_if(colliders_, dead);

    // What each body should be now: the Rigidbodies in joining order, then level geometry. Scratch
    // lists keep their storage from step to step.
    ++syncStamp_;
    wants_.clear();
    members_.clear();
    auto wantOf = [&](Rigidbody& rb) -> int {
        if (rb.syncStamp_ != syncStamp_) {
            rb.syncStamp_ = syncStamp_;
            rb.syncWant_ = -1;
            if (rb.gameObject().activeInHierarchy()) {
                rb.syncWant_ = int(wants_.size());
                wants_.push_back(Want{keyOf(rb.id()), rb.gameObject(),
                                      StoreInternal::data(world_, rb.gameObject().id()), &rb, 0, 0});
            }
        }
        return rb.syncWant_;
    };
    for (SlotId id : rigidbodies_) wantOf(static_cast<Rigidbody&>(*world_.component(id)));
    for (SlotId id : colliders_) {
        auto& c = static_cast<Collider&>(*world_.component(id));
        if (!takesPart(c)) continue;
        if (Rigidbody* rb = bodyOf(c)) {
            if (int w = wantOf(*rb); w >= 0) members_.emplace_back(uint32_t(w), &c);
        } else {
            members_.emplace_back(uint32_t(wants_.size()), &c);
            wants_.push_back(Want{keyOf(c.id()), c.gameObject(),
                                  StoreInternal::data(world_, c.gameObject().id()), nullptr, 0, 0});
        }
    }
    // Group the colliders by body, keeping their joining order within each.
    for (const auto& m : members_) ++wants_[m.first].count;
    uint32_t at = 0;
    for (Want& w : wants_) {
        w.first = at;
        at += w.count;
        w.count = 0;
    }
    grouped_.resize(members_.size());
    for (const auto& m : members_) {
        Want& w = wants_[m.first];
        grouped_[w.first + w.count++] = m.second;
    }
}

void PhysicsInternal::handOver(bool regrouped) {
    for (size_t i = 0; i < wants_.size(); ++i) {
        // Each body reads a few scattered records; ask for those of a body a few ahead.
        if (i + 4 < wants_.size()) {
            const Want& ahead = wants_[i + 4];
            __builtin_prefetch(&ahead.data->layer);
            if (ahead.settled && !regrouped) {
                __builtin_prefetch(grouped_[ahead.first]);
            } else {
                __builtin_prefetch(&ahead.data->localScale);
                if (ahead.body) {
                    __builtin_prefetch(ahead.body);
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead.body) + 64);
                }
                if (ahead.rb) {
                    __builtin_prefetch(&ahead.rb->mass);
                    __builtin_prefetch(&ahead.rb->freezeRotationZ);
                }
                if (ahead.count) {  // the collider: its kind, then its fields and what it saw of them
                    const char* c = reinterpret_cast<const char*>(grouped_[ahead.first]);
                    __builtin_prefetch(c);
                    __builtin_prefetch(c + 56);
                    __builtin_prefetch(c + 119);
                }
            }
        }
        Want& w = wants_[i];
        ObjectData& d = *w.data;
        // Whether a collider's fields changed, once asked (it tells only once).
        bool fieldsMoved = false;
        // A dynamic body where the last step left it, with nothing of it set by code since: as the
        // general case below would find, in a handful of comparisons.
        if (w.dynamicRoot && !regrouped) {
            const Body& b = *w.body;
            const Rigidbody& rb = *w.rb;
            if (same(d.localPosition, b.seen.position) && same(d.localRotation, b.seen.rotation) &&
                same(d.localScale, b.scale) && sameFields(b.fields, &rb, d.layer, b.frozen) &&
                same(rb.velocity, b.velocity) && same(rb.angularVelocity, b.angularVelocity)) {
                fieldsMoved = grouped_[w.first]->fieldsChanged();
                if (!fieldsMoved) continue;
            }
        }
        // Most of a town is level geometry that nothing moved or changed since the last step.
        if (w.settled && !regrouped) {
            if (d.poseVersion == w.poseVersion && d.layer == w.layer) {
                for (uint32_t m = w.first; m < w.first + w.count; ++m)
                    fieldsMoved |= grouped_[m]->fieldsChanged();
                if (!fieldsMoved) continue;
            }
            w.settled = false;
        }
        const bool root = d.parent.empty();
        bool added = false;
        if (!w.body) {
            auto [it, fresh] = bodies_.try_emplace(w.key);
            if (fresh) it->second = std::make_unique<Body>();
            added = fresh;
            w.body = it->second.get();
        }
        Body& b = *w.body;
        if (regrouped) b.wanted = true;

        // The pose and scale: not read again while the object's pose version says nothing moved it.
        // A root's are its own fields.
        bool reshape = added || regrouped || fieldsMoved;
        bool moved = added;
        if (added || !b.poseSure || d.poseVersion != b.poseVersion) {
            Pose pose;
            glm::vec3 bodyScale;
            if (root) {
                moved = moved || !same(d.localPosition, b.seen.position) ||
                        !same(d.localRotation, b.seen.rotation);
                if (moved) pose = Pose{d.localPosition, d.localRotation};
                bodyScale = d.localScale;
            } else {
                pose = worldPose(w.object.transform());
                moved =
                    moved || !same(pose.position, b.seen.position) || !same(pose.rotation, b.seen.rotation);
                bodyScale = lossyScale(w.object);
            }
            if (moved && !finite(pose)) {
                // Code put the object somewhere that is no place: leave the body where it was.
                if (added || warned_.insert(w.key).second)
                    world_.log().error(w.object.name() +
                                       ": its position or rotation is not finite; physics leaves it out");
                if (added) {
                    bodies_.erase(w.key);
                    w.body = nullptr;
                }
                continue;
            }
            if (moved) b.seen = pose;
            if (!same(bodyScale, b.scale)) {
                reshape = true;
                b.scale = bodyScale;
            }
            // What only code moves (level geometry, kinematic bodies) is looked at again only when its
            // version moves on: bring its world matrix up to date once, so that the version tells.
            // (A dynamic root's pose is written back every step it moves: it is compared instead.)
            if (!root || b.props.type != BodyType::Dynamic) {
                if (!moved) StoreInternal::worldMatrix(world_, d);
                b.poseVersion = d.poseVersion;
                b.poseSure = d.worldValid;
            }
        }

        if (added || !sameFields(b.fields, w.rb, d.layer, b.frozen)) {
            b.fields = fieldsOf(w.rb, d.layer, b.frozen);
            BodyProps props;
            props.layer = d.layer;
            if (Rigidbody* rb = w.rb) {
                const bool dynamic = !rb->isKinematic && rb->enabled && !b.frozen;
                const bool massless = !(rb->mass > 0.f) || !std::isfinite(rb->mass);
                if (dynamic && massless && warned_.insert(w.key).second)
                    world_.log().error(
                        w.object.name() +
                        ": Rigidbody: a dynamic body needs a mass above 0; it is moved as kinematic");
                props.type = dynamic && !massless ? BodyType::Dynamic : BodyType::Kinematic;
                props.mass = massless ? 1.f : rb->mass;
                props.drag = std::max(0.f, rb->drag);
                props.angularDrag = std::max(0.f, rb->angularDrag);
                props.useGravity = rb->useGravity;
                props.freezePosition = {rb->freezePositionX, rb->freezePositionY, rb->freezePositionZ};
                props.freezeRotation = {rb->freezeRotationX, rb->freezeRotationY, rb->freezeRotationZ};
            }
            if (added) {
                b.props = props;
            } else if (props != b.props) {
                b.props = props;
                backend_->setProps(b.id, props);
            }
        }

        // The shapes stand as they were while no collider's sizes changed, the object's scale is the
        // same and the colliders on other objects than the body's hang where they hung (their pose
        // versions tell, as the body's does); every collider is asked, so each notes what it has now.
        for (uint32_t m = w.first; m < w.first + w.count; ++m) {
            Collider* c = grouped_[m];
            if (c->fieldsChanged()) reshape = true;
            if (c->gameObject() == w.object) continue;
            const ObjectData& cd = *StoreInternal::data(world_, c->gameObject().id());
            if (c->seenPoseSure_ && cd.poseVersion == c->seenPoseVersion_) continue;
            reshape = true;
            c->seenPoseVersion_ = cd.poseVersion;
            c->seenPoseSure_ = cd.worldValid;
        }
        const glm::vec3 bodyScale = b.scale;
        // Shapes are placed through the local transforms between the collider and the body, never
        // through world matrices: a body that turns keeps bit-identical shapes, so nothing is rebuilt.
        std::vector<Shape>& shapes = scratch_;
        shapes.resize(reshape ? w.count : 0);
        size_t made = 0;
        for (uint32_t m = w.first; reshape && m < w.first + w.count; ++m) {
            Collider* c = grouped_[m];
            Shape& s = shapes[made];
            s = Shape{};
            s.key = keyOf(c->id());
            s.isTrigger = c->isTrigger;
            glm::vec3 scale = bodyScale, position = c->center;
            glm::quat rotation{1.f, 0.f, 0.f, 0.f};
            for (GameObject o = c->gameObject(); o != w.object; o = o.parent()) {
                const Transform t = o.transform();
                position = t.localPosition() + t.localRotation() * (t.localScale() * position);
                rotation = t.localRotation() * rotation;
                scale *= t.localScale();
            }
            if (!c->makeShape(s, glm::abs(scale))) {
                if (warned_.insert(s.key).second)
                    world_.log().error(
                        c->gameObject().name() + ": " + c->typeInfo().name +
                        ": its size is zero, negative or not finite; it takes no part in physics");
                continue;
            }
            s.position = bodyScale * position;
            s.rotation = rotation * s.rotation;
            ++made;
        }
        shapes.resize(made);

        if (added) {
            b.key = w.key;
            b.rigidbody = w.rb ? w.rb->id() : SlotId{};
            b.shapes = shapes;
            b.backend = b.seen;
            b.id = backend_->createBody(b.props, b.seen, shapes);
            if (b.id > byId_.size()) byId_.resize(b.id, nullptr);
            byId_[b.id - 1] = &b;
            if (w.rb) {
                b.velocity = w.rb->velocity;
                b.angularVelocity = w.rb->angularVelocity;
                backend_->setVelocity(b.id, b.velocity, b.angularVelocity);
            }
            order_.push_back(&b);
            settle(w, b);
            continue;
        }
        if (reshape && shapes != b.shapes) {
            b.shapes = shapes;
            backend_->setShapes(b.id, shapes);
        }
        if (moved) {
            b.backend = b.seen;
            backend_->setPose(b.id, b.seen);
        }
        if (w.rb && (!same(w.rb->velocity, b.velocity) || !same(w.rb->angularVelocity, b.angularVelocity))) {
            b.velocity = w.rb->velocity;
            b.angularVelocity = w.rb->angularVelocity;
            if (finite(b.velocity) && finite(b.angularVelocity))
                backend_->setVelocity(b.id, b.velocity, b.angularVelocity);
            else
                freeze(b, "its velocity is not finite");
        }
        settle(w, b);
    }

    if (!regrouped) return;  // the same bodies as before
    std::erase_if(order_, [&](Body* b) {
        if (b->wanted) {
            b->wanted = false;
            return false;
        }
        backend_->destroyBody(b->id);
        byId_[b->id - 1] = nullptr;
        bodies_.erase(b->key);
        return true;
    });
}

void PhysicsInternal::settle(Want& w, const Body& b) {
    // Level geometry of one collider on its own object (as every piece of level geometry is), with a pose
    // version the hand-over could trust.
    const bool own = w.count == 1 && grouped_[w.first]->gameObject() == w.object;
    w.settled = !w.rb && own && b.poseSure && b.poseVersion == w.data->poseVersion;
    // A dynamic body of one collider on its own object, a root: its pose is its object's own fields.
    w.dynamicRoot = w.rb && own && b.props.type == BodyType::Dynamic && w.data->parent.empty();
    w.layer = w.data->layer;
    w.poseVersion = b.poseVersion;
}

void PhysicsInternal::writeBack() {
    // The backend's list of the bodies awake after the step, with their state, when it keeps one: the
    // sleeping ones (most of a level at rest) are not even looked at.
    if (const std::vector<PhysicsBackend::Moved>* moved = backend_->movedBodies()) {
        for (size_t i = 0; i < moved->size(); ++i) {
            if (i + 2 < moved->size() && (*moved)[i + 2].body <= byId_.size())
                if (const Body* ahead = byId_[(*moved)[i + 2].body - 1]) {
                    for (size_t line = 0; line < sizeof(Body); line += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + line);
                }
            const PhysicsBackend::Moved& m = (*moved)[i];
            if (m.body <= byId_.size() && byId_[m.body - 1])
                writeBack(*byId_[m.body - 1], m.pose, m.linear, m.angular);
        }
        return;
    }
    for (Body* body : order_) {
        Pose p;
        glm::vec3 v, w;
        if (body->props.type == BodyType::Dynamic && backend_->readState(body->id, p, v, w))
            writeBack(*body, p, v, w);
    }
}

void PhysicsInternal::writeBack(Body& b, const Pose& p, glm::vec3 v, glm::vec3 w) {
    auto* rb = static_cast<Rigidbody*>(world_.component(b.rigidbody));
    if (!rb) return;
    if (!finite(p) || !finite(v) || !finite(w)) {
        freeze(b, "the step left it with a position or velocity that is not finite");
        return;
    }
    if (p != b.backend) {
        ObjectData& d = *StoreInternal::data(world_, rb->gameObject().id());
        if (d.parent.empty()) {  // a root: its own fields, as Transform would set them
            d.localPosition = p.position;
            d.localRotation = glm::normalize(p.rotation);
            StoreInternal::poseChanged(world_, d);
            b.seen = Pose{d.localPosition, d.localRotation};
            b.poseSure = false;
        } else {
            Transform t = rb->transform();
            if (p.position != b.backend.position) t.setPosition(p.position);
            if (p.rotation != b.backend.rotation) t.setRotation(p.rotation);
            b.seen = worldPose(t);
            b.poseVersion = d.poseVersion;
            b.poseSure = d.worldValid;
        }
        b.backend = p;
    }
    rb->velocity = b.velocity = v;
    rb->angularVelocity = b.angularVelocity = w;
}

void PhysicsInternal::step() {
    if (empty_ && bodies_.empty() && trackedPairs() == 0) return;
    sync();
    const float dt = clock_.fixedDeltaTime();
    inHooks_ = true;
    for (size_t i = 0; i < hooks_.size(); ++i)  // a hook may add or remove hooks
        if (hooks_[i].second) {
            Physics::StepHook hook = hooks_[i].second;
            hook(dt);
        }
    inHooks_ = false;
    std::erase_if(hooks_, [](const auto& h) { return !h.second; });
    reports_.clear();
    backend_->step(dt, reports_);
    writeBack();
    events_.collect(reports_, [this](SlotId c) { return joinOrder(c); });
    events_.dispatch();
    empty_ = colliders_.empty() && rigidbodies_.empty() && hooks_.empty();
}

void PhysicsInternal::addForce(const Rigidbody& body, glm::vec3 force, std::optional<glm::vec3> point) {
    auto it = bodies_.find(keyOf(body.id()));
    if (it == bodies_.end() || it->second->props.type != BodyType::Dynamic || !finite(force)) return;
    backend_->addForce(it->second->id, force, point ? *point : it->second->backend.position);
}

std::optional<RaycastHit> PhysicsInternal::hitOf(const std::optional<RayHit>& h) {
    if (!h) return std::nullopt;
    auto* c = static_cast<Collider*>(world_.component(slotOfShapeKey(h->key)));
    if (!c) return std::nullopt;
    return RaycastHit{c, h->point, h->normal, h->distance};
}

std::vector<Collider*> PhysicsInternal::overlapSphere(glm::vec3 center, float radius, bool includeTriggers,
                                                      uint32_t layerMask) {
    if (!inHooks_) sync();
    std::vector<Collider*> out;
    for (ShapeKey k : backend_->overlapSphere(center, radius, QueryFilter{includeTriggers, layerMask}))
        if (auto* c = static_cast<Collider*>(world_.component(slotOfShapeKey(k)))) out.push_back(c);
    std::sort(out.begin(), out.end(),
              [&](Collider* a, Collider* b) { return joinOrder(a->id()) < joinOrder(b->id()); });
    return out;
}

std::optional<RaycastHit> PhysicsInternal::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                      float maxDistance, bool includeTriggers,
                                                      uint32_t layerMask) {
    if (!inHooks_) sync();
    const float len = glm::length(direction);
    if (!(len > 0.f) || !finite(origin) || !(maxDistance >= 0.f) || !(radius > 0.f)) return std::nullopt;
    return hitOf(backend_->sphereCast(origin, radius, direction / len, maxDistance,
                                      QueryFilter{includeTriggers, layerMask}));
}

std::optional<RaycastHit> PhysicsInternal::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                   bool includeTriggers, uint32_t layerMask) {
    if (!inHooks_) sync();
    const float len = glm::length(direction);
    if (!(len > 0.f) || !finite(origin) || !(maxDistance >= 0.f)) return std::nullopt;
    return hitOf(
        backend_->raycast(origin, direction / len, maxDistance, QueryFilter{includeTriggers, layerMask}));
}

// The module's contract, on what it is made of.

Physics::Physics(ObjectStore& store, const Clock& clock, const AppSettings* settings)
    : in_(std::make_unique<PhysicsInternal>(store, clock, settings)) {
    store.provide(this);
    store.observe<Collider>(*in_);
    store.observe<Rigidbody>(*in_);
}

Physics::~Physics() {
    ObjectStore& store = in_->world_;
    in_.reset();
    store.provide<Physics>(nullptr);
}

float Physics::fixedDeltaTime() const {
    return in_->clock_.fixedDeltaTime();
}

void Physics::useBackend(std::unique_ptr<PhysicsBackend> backend) {
    in_->useBackend(std::move(backend));
}

const PhysicsBackend& Physics::backend() const {
    return *in_->backend_;
}

void Physics::step() {
    in_->step();
}

void Physics::triggerEnter(GameObject target, Collider& other) {
    in_->events_.triggerEnter(target, other);
}
void Physics::triggerExit(GameObject target, Collider& other) {
    in_->events_.triggerExit(target, other);
}
void Physics::collisionEnter(GameObject target, const Collision& collision) {
    in_->events_.collisionEnter(target, collision);
}
void Physics::collisionExit(GameObject target, const Collision& collision) {
    in_->events_.collisionExit(target, collision);
}

std::vector<Collider*> Physics::overlapSphere(glm::vec3 center, float radius, bool includeTriggers,
                                              uint32_t layerMask) {
    return in_->overlapSphere(center, radius, includeTriggers, layerMask);
}

std::optional<RaycastHit> Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           bool includeTriggers, uint32_t layerMask) {
    return in_->raycast(origin, direction, maxDistance, includeTriggers, layerMask);
}

std::optional<RaycastHit> Physics::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                              float maxDistance, bool includeTriggers, uint32_t layerMask) {
    return in_->sphereCast(origin, radius, direction, maxDistance, includeTriggers, layerMask);
}

std::optional<RaycastHit> Physics::linecast(glm::vec3 from, glm::vec3 to, bool includeTriggers,
                                            uint32_t layerMask) {
    const float len = glm::length(to - from);
    const glm::vec3 dir = len > 1e-12f ? (to - from) / len : glm::vec3(0.f, -1.f, 0.f);
    return raycast(from, dir, len, includeTriggers, layerMask);
}

glm::vec3 Physics::clearAlong(glm::vec3 from, glm::vec3 to, float radius, GameObject ignore) {
    const float length = glm::length(to - from);
    if (!(length > 1e-4f)) return to;
    const glm::vec3 dir = (to - from) / length;
    float gone = 0.f;
    // What is ignored may be met on the way out of it: the cast goes on from just past it.
    for (int tries = 0; tries < 4 && gone < length; ++tries) {
        auto hit = sphereCast(from + dir * gone, radius, dir, length - gone, false);
        if (!hit) return to;
        bool own = false;
        for (GameObject o = hit->collider->gameObject(); o && !own; o = o.transform().parent())
            own = o == ignore;
        if (!own) return from + dir * (gone + hit->distance);
        gone += hit->distance + 0.05f;
    }
    return to;
}

std::optional<RaycastHit> Physics::raycastAsStepped(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                    bool includeTriggers, uint32_t layerMask) {
    const bool was = in_->inHooks_;
    in_->inHooks_ = true;  // no hand-over
    auto hit = in_->raycast(origin, direction, maxDistance, includeTriggers, layerMask);
    in_->inHooks_ = was;
    return hit;
}

uint32_t Physics::layersMetBy(int layer) const {
    return in_->layers_.row(layer) & ~(1u << (layer & 31));  // the layer's row of the table, itself left out
}

size_t Physics::addStepHook(StepHook hook) {
    in_->hooks_.emplace_back(in_->nextHook_, std::move(hook));
    in_->empty_ = false;
    return in_->nextHook_++;
}

void Physics::removeStepHook(size_t id) {
    for (auto& h : in_->hooks_)
        if (h.first == id) h.second = nullptr;
}

void Physics::addForce(const Rigidbody& body, glm::vec3 force, std::optional<glm::vec3> point) {
    in_->addForce(body, force, point);
}

void Physics::setGravity(glm::vec3 g) {
    in_->gravity_ = g;
    in_->backend_->setGravity(g);
}

glm::vec3 Physics::gravity() const {
    return in_->gravity_;
}

void Physics::setLayerCollision(int a, int b, bool collide) {
    in_->setLayerCollision(a, b, collide);
}

bool Physics::layersCollide(int a, int b) const {
    return in_->layers_.collide(a, b);
}

int Physics::layerNamed(std::string_view name) {
    return in_->layerNamed(name);
}

}  // namespace engine
