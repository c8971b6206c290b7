#include "engine/physics/bullet/bullet_backend.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>

namespace engine {

namespace {

constexpr float kContactSlop = 0.01f;  // a contact point this close still touches
constexpr float kTriggerSlop = 1e-4f;  // triggers touch when they overlap, give or take rounding

btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
btTransform bt(const Pose& p) {
    return btTransform(bt(p.rotation), bt(p.position));
}
glm::vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
glm::quat gl(const btQuaternion& q) {
    // glm's constructor takes w first while Bullet keeps it last; mixing the two orders compiles
    // and gives a wrong rotation.
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// Stored as user index 2 of each object, so that a hit or a manifold tells which Part of the body
// to look its key up in.
enum PartKind { Solid = 0, Triggers = 1 };

// Where in a Bullet object the step's walk over the manifolds reads its tags (user index and pointer).
struct Tags : btCollisionObject {
    // Deriving from btCollisionObject opens its protected member to offsetof. The address serves
    // as a prefetch hint in step() and is not read through.
    static const char* of(const btCollisionObject* o) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        return reinterpret_cast<const char*>(o) + offsetof(Tags, m_userIndex);
#pragma GCC diagnostic pop
    }
};

}  // namespace

// One Bullet object of a body: its solid shapes or its triggers.
struct BulletBackend::Part {
    // Assigning an empty Part (unbuild) replaces the members in this order, so the object goes
    // before its shape, and the shapes before the arrays and vertices they point into. Keep the
    // order when adding a member.
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for the solid part
    std::unique_ptr<btCollisionShape> root;     // the one shape, or the compound of all
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
    std::vector<std::vector<glm::vec3>> meshVertices;
    std::vector<std::vector<int>> meshIndices;
    std::vector<ShapeKey> keys;  // by child index
    bool compound = false;

    // A part with a single shape ignores the index, which may then be -1 or a triangle's number.
    // In a compound an index out of range gives 0, which callers take as no shape.
    ShapeKey keyAt(int index) const {
        if (!compound) return keys.empty() ? 0 : keys[0];
        return index >= 0 && size_t(index) < keys.size() ? keys[size_t(index)] : 0;
    }
};

struct BulletBackend::Body {
    BodyId id = 0;
    BodyProps props;
    std::vector<Shape> shapes;
    Part solid, triggers;
    // The cast holds because build() makes a btRigidBody for the solid part of each body, even one
    // that has no solid shapes.
    btRigidBody* rigid() const { return static_cast<btRigidBody*>(solid.object.get()); }
    int motion = -1;  // in moving_, when not static
};

// The pointers belong to the body's Parts and dangle once these are rebuilt, so build() and
// destroyBody() set movingStale_ and step() lists the bodies anew before it uses them.
struct BulletBackend::Motion {
    BodyId id;
    btRigidBody* rigid;
    btCollisionObject* triggers;  // the body's triggers, when it has any
    bool dynamic;
    // Its velocities before a step, what the contacts that step finds are measured with: two slots, one
    // for the step under way and one filled for the next (see pre_).
    btVector3 v0[2] = {{0, 0, 0}, {0, 0, 0}}, w0[2] = {{0, 0, 0}, {0, 0, 0}};
};

// What the broadphase filter needs of an object, in its proxy's filter group: whether it is one of
// ours (a query's probe is not), its body, layer and type, and whether it holds triggers. The filter
// then decides from the two proxies alone, without reaching for the objects or the bodies.
constexpr int kOurs = 1 << 8;
static int filterGroup(const BulletBackend::Body& b, bool triggers);

struct FilterTags {
    uint32_t body;  // the low 21 bits of its id
    int layer, type;
    bool triggers;
};
// Reads back what filterGroup packed: layer in bits 0 to 4, type in 5 and 6, triggers in 7, the
// kOurs mark in 8 and the body's id from bit 10 up.
static FilterTags tagsOf(int group) {
    const auto g = uint32_t(group);
    return FilterTags{g >> 10, int(g & 31), int((g >> 5) & 3), ((g >> 7) & 1) != 0};
}

// Which pairs of objects Bullet may look at, by the rules in backend.h.
class BulletBackend::Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(const BulletBackend& owner) : owner_(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const int g0 = p0->m_collisionFilterGroup, g1 = p1->m_collisionFilterGroup;
        if (!(g0 & kOurs) || !(g1 & kOurs)) return true;  // a query's probe
        const FilterTags a = tagsOf(g0), b = tagsOf(g1);
        // The cut-down ids settle nearly every pair without touching the objects; when they agree,
        // the full ids in the user indices decide. A body's solid part and its triggers carry the
        // same id and so never pair.
        if (a.body == b.body &&  // one body, unless two ids 2^21 apart
            static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex() ==
                static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex())
            return false;
        if (!owner_.layersCollide(a.layer, b.layer)) return false;
        constexpr int Static = int(BodyType::Static), Dynamic = int(BodyType::Dynamic);
        // Two static bodies have nothing to trigger, while a kinematic body against a static
        // trigger does pair. Without triggers one side must be dynamic.
        if (a.triggers || b.triggers) return a.type != Static || b.type != Static;
        return a.type == Dynamic || b.type == Dynamic;
    }

private:
    const BulletBackend& owner_;
};

BulletBackend::BulletBackend() {
    // Bullet's default pools (4,096 contact manifolds and pair algorithms) cost more to set up than a
    // level costs to load; a town has a few hundred pairs, and a pool that runs out takes from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<Filter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(bt(gravity_));
    // Static and sleeping bodies keep their boxes until they move; moves go through setPose.
    world_->setForceUpdateAllAabbs(false);
}

BulletBackend::~BulletBackend() {
    // The bodies' objects must leave the world while it still exists. Slots of destroyed bodies
    // are null.
    for (auto& b : bodies_)
        if (b) unbuild(*b);
}

// An id is the body's slot in bodies_ plus one. Destroyed bodies leave their slot empty and
// createBody appends, so an id is not handed out twice.
BulletBackend::Body& BulletBackend::body(BodyId id) const {
    assert(id > 0 && id <= bodies_.size() && bodies_[id - 1] && "unknown body");
    return *bodies_[id - 1];
}

namespace {

std::unique_ptr<btCollisionShape> makeShape(const Shape& s, bool isStatic, BulletBackend::Part& part) {
    switch (s.type) {
        case ShapeType::Box:
            return std::make_unique<btBoxShape>(bt(s.halfExtents));
        case ShapeType::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeType::Capsule:
            // Bullet's capsule height is the cylinder between the caps. A height of 2 with a
            // radius of 0.5 leaves 1; a capsule shorter than its two caps gets 0, which makes it a
            // sphere.
            return std::make_unique<btCapsuleShape>(s.radius, std::max(0.f, s.height - 2.f * s.radius));
        case ShapeType::Mesh: {
            // Bullet's triangle meshes are for bodies that stand still. On a moving body, or with
            // less than one triangle, the mesh becomes the convex hull of its vertices, so hollows
            // are filled.
            if (!isStatic || s.indices.size() < 3) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds, which would otherwise be worked out again for
                // each point; the call after the loop does it once.
                for (glm::vec3 v : s.vertices) hull->addPoint(bt(v), false);
                hull->recalcLocalAabb();
                return hull;
            }
            // Bullet's vertex array points at the data instead of copying it, so the part keeps
            // its own copy. When the outer vectors grow they move the inner ones, whose buffers
            // stay where they are.
            part.meshVertices.push_back(s.vertices);
            part.meshIndices.emplace_back(s.indices.begin(), s.indices.end());
            auto& verts = part.meshVertices.back();
            auto& idx = part.meshIndices.back();
            // The cast reads each vec3 as three btScalars, which needs a Bullet built with single
            // precision.
            auto arrays = std::make_unique<btTriangleIndexVertexArray>(
                int(idx.size() / 3), idx.data(), int(3 * sizeof(int)), int(verts.size()),
                reinterpret_cast<btScalar*>(verts.data()), int(sizeof(glm::vec3)));
            auto mesh = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
            part.meshes.push_back(std::move(arrays));
            return mesh;
        }
    }
    return nullptr;
}

// Builds the root shape of one part from the shapes of its kind and lists their keys in the same
// order, so that Bullet's child index finds the key.
void makePart(BulletBackend::Part& part, const std::vector<Shape>& shapes, bool triggers, bool isStatic) {
    std::vector<const Shape*> mine;
    for (const Shape& s : shapes)
        if (s.isTrigger == triggers) mine.push_back(&s);
    // A lone shape can stand as the root only when it sits at the body's origin unturned, as a
    // root has no offset of its own. No shapes at all give an empty compound, so the object still
    // has the shape Bullet needs to take it into the world.
    const bool single = mine.size() == 1 && mine[0]->position == glm::vec3(0.f) &&
                        mine[0]->rotation == glm::quat(1.f, 0.f, 0.f, 0.f);
    part.compound = !single;
    if (single) {
        part.root = makeShape(*mine[0], isStatic, part);
        part.keys.push_back(mine[0]->key);
        return;
    }
    auto compound = std::make_unique<btCompoundShape>(true, int(mine.size()));
    for (const Shape* s : mine) {
        part.children.push_back(makeShape(*s, isStatic, part));
        compound->addChildShape(btTransform(bt(s->rotation), bt(s->position)), part.children.back().get());
        part.keys.push_back(s->key);
    }
    part.root = std::move(compound);
}

}  // namespace

namespace {

// The step reads a part's shape key off its object without reaching the body: index 3 tells a compound,
// the user pointer holds a single shape's key.
void tag(btCollisionObject& o, const BulletBackend::Part& part) {
    o.setUserIndex3(part.compound ? 1 : 0);
    // The key travels in the pointer's bits and is never followed as a pointer; a pointer of 64
    // bits holds it whole. For a compound 0 is stored, as its key depends on the child hit.
    o.setUserPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(part.compound ? 0 : part.keyAt(0))));
}

ShapeKey singleKey(const btCollisionObject* o) {
    return static_cast<ShapeKey>(reinterpret_cast<uintptr_t>(o->getUserPointer()));
}

}  // namespace

// Makes the Bullet objects from the body's props and shapes. It neither places them nor adds them
// to the world: callers do that next, in that order.
void BulletBackend::build(Body& b) {
    const bool isStatic = b.props.type == BodyType::Static;
    const bool dynamic = b.props.type == BodyType::Dynamic;
    // Bullet takes a mass of 0 as a body that no force or contact moves, which is what static and
    // kinematic bodies need.
    const btScalar mass = dynamic ? b.props.mass : 0.f;

    makePart(b.solid, b.shapes, false, isStatic);
    btVector3 inertia(0, 0, 0);
    if (dynamic) b.solid.root->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.solid.root.get(), inertia);
    info.m_friction = 0.5f;
    info.m_restitution = 0.f;
    auto rigid = std::make_unique<btRigidBody>(info);
    // Ids start at 1 and Bullet's default user index is -1, so an index above 0 marks an object as
    // a body's part.
    rigid->setUserIndex(int(b.id));
    rigid->setUserIndex2(Solid);
    int flags = rigid->getCollisionFlags();
    if (b.props.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isStatic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    rigid->setCollisionFlags(flags);
    // A kinematic body must not fall asleep, because setPose wakes dynamic bodies only.
    if (!isStatic && !dynamic) rigid->setActivationState(DISABLE_DEACTIVATION);
    if (!b.props.useGravity) rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet multiplies movement by these factors axis by axis: freezing y gives (1, 0, 1), and
    // nothing then moves the body up or down.
    auto factor = [](glm::bvec3 frozen) {
        return btVector3(frozen.x ? 0.f : 1.f, frozen.y ? 0.f : 1.f, frozen.z ? 0.f : 1.f);
    };
    rigid->setLinearFactor(factor(b.props.freezePosition));
    rigid->setAngularFactor(factor(b.props.freezeRotation));
    tag(*rigid, b.solid);
    b.solid.object = std::move(rigid);
    damp(b);

    if (std::any_of(b.shapes.begin(), b.shapes.end(), [](const Shape& s) { return s.isTrigger; })) {
        makePart(b.triggers, b.shapes, true, isStatic);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(b.triggers.root.get());
        object->setUserIndex(int(b.id));
        object->setUserIndex2(Triggers);
        // Triggers of a dynamic body are flagged kinematic too: the solver must leave them alone,
        // and step() carries them along after the body.
        object->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT));
        // Bullet skips a pair when both objects are inactive. A trigger that stays awake goes on
        // noticing a body that has fallen asleep inside it.
        object->setActivationState(DISABLE_DEACTIVATION);
        tag(*object, b.triggers);
        b.triggers.object = std::move(object);
    }
    movingStale_ = true;
}

// Bullet damps a velocity by (1 - damping)^dt each step; the damping that makes that 1 - drag × dt for
// the step length in use.
void BulletBackend::damp(Body& b) const {
    // Before a step length is known there is nothing to convert for; step() calls this for every
    // body when its dt changes.
    if (b.props.type != BodyType::Dynamic || !(dampedFor_ > 0.f)) return;
    auto damping = [dt = dampedFor_](float drag) {
        // Held at 0, so that a drag × dt above 1 stops the body instead of throwing it backwards.
        const float left = std::max(0.f, 1.f - drag * dt);  // of the velocity after one step
        // With drag 0.5 and dt 0.02, 0.99 is to be left after a step. 0.99^50 is about 0.605, so
        // the damping is about 0.395, and Bullet's 0.605^0.02 gives 0.99 again.
        return drag > 0.f ? 1.f - std::pow(left, 1.f / dt) : 0.f;
    };
    b.rigid()->setDamping(damping(b.props.drag), damping(b.props.angularDrag));
}

// Takes the objects out of the world before freeing them, as the world holds plain pointers. The
// body keeps its props and shapes, from which build() can make it again.
void BulletBackend::unbuild(Body& b) {
    if (b.triggers.object) world_->removeCollisionObject(b.triggers.object.get());
    if (b.solid.object) world_->removeRigidBody(b.rigid());
    b.solid = Part{};
    b.triggers = Part{};
}

namespace {

void place(BulletBackend::Body& b, const btTransform& t, bool kinematicMove) {
    btRigidBody* r = b.rigid();
    r->setWorldTransform(t);
    // Bullet works out a kinematic body's velocity from the gap between its interpolation
    // transform and its world transform. A move leaves the old one in place so that the body
    // pushes what it meets; a teleport sets both, and there is no gap.
    if (!kinematicMove) r->setInterpolationWorldTransform(t);
    if (b.triggers.object) {
        b.triggers.object->setWorldTransform(t);
        b.triggers.object->setInterpolationWorldTransform(t);
    }
}

}  // namespace

BodyId BulletBackend::createBody(const BodyProps& props, const Pose& pose, std::vector<Shape> shapes) {
    auto b = std::make_unique<Body>();
    b->id = BodyId(bodies_.size() + 1);
    b->props = props;
    b->shapes = std::move(shapes);
    Body& body = *bodies_.emplace_back(std::move(b));  // in the list before the filter sees it
    build(body);
    // Placed before it is added, so that the broadphase gets its box where the body really is.
    place(body, bt(pose), false);
    addToWorld(body);
    return body.id;
}

void BulletBackend::destroyBody(BodyId id) {
    Body& b = body(id);
    pairs_.dropShapes(b.shapes);
    unbuild(b);
    bodies_[id - 1].reset();
    movingStale_ = true;
}

// Lists the bodies that are not static in the order of their ids, which is the order they were
// made in, as movedBodies() promises.
void BulletBackend::listMoving() {
    movingStale_ = false;
    moving_.clear();
    kinematic_.clear();
    for (auto& b : bodies_) {
        if (!b) continue;
        b->motion = -1;
        if (b->props.type == BodyType::Static) continue;
        b->motion = int(moving_.size());
        Motion& m = moving_.emplace_back(
            Motion{b->id, b->rigid(), b->triggers.object.get(), b->props.type == BodyType::Dynamic});
        if (!m.dynamic) {
            // Holds places in moving_, not ids; both lists are filled together and go stale
            // together.
            kinematic_.push_back(b->motion);
        } else if (m.rigid->isActive()) {
            // The new entry starts at rest, so an awake body's velocity goes into the slot that
            // the coming step reads as the one before it.
            m.v0[pre_] = m.rigid->getLinearVelocity();
            m.w0[pre_] = m.rigid->getAngularVelocity();
        }
    }
}

// Takes a body out of the world and puts it back rebuilt, keeping its pose and velocities.
void BulletBackend::rebuild(Body& b, const std::function<void()>& change) {
    const btTransform t = b.rigid()->getWorldTransform();
    // The pose a kinematic body last stood at. It is put back after the rebuild, so that a setPose
    // made earlier between the same two steps still counts as a move and not as a teleport.
    const btTransform from = b.rigid()->getInterpolationWorldTransform();
    const btVector3 v = b.rigid()->getLinearVelocity(), w = b.rigid()->getAngularVelocity();
    unbuild(b);
    // The change runs between the two: unbuild() needs nothing of the new state, and build() must
    // see all of it.
    change();
    build(b);
    place(b, t, false);
    if (b.props.type == BodyType::Kinematic) b.rigid()->setInterpolationWorldTransform(from);
    addToWorld(b);
    if (b.props.type == BodyType::Dynamic) {
        // The factors are those of the new props, so an axis that has just been frozen loses its
        // velocity.
        b.rigid()->setLinearVelocity(v * b.rigid()->getLinearFactor());
        b.rigid()->setAngularVelocity(w * b.rigid()->getAngularFactor());
        b.rigid()->activate(true);
    }
}

void BulletBackend::addToWorld(Body& b) {
    // The mask lets everything through; with its own callback installed, the pair cache leaves the
    // decision to Filter.
    world_->addRigidBody(b.rigid(), filterGroup(b, false), -1);
    if (!b.props.useGravity) b.rigid()->setGravity(btVector3(0, 0, 0));
    if (b.triggers.object) world_->addCollisionObject(b.triggers.object.get(), filterGroup(b, true), -1);
}

static int filterGroup(const BulletBackend::Body& b, bool triggers) {
    // Body 3 on layer 2, dynamic (2) and solid, gives 3 × 1024 + 256 + 2 × 32 + 2 = 3394, from
    // which tagsOf reads the same values back. The id is cut to 21 bits, so the sign bit stays
    // clear.
    const uint32_t g = uint32_t(kOurs) | uint32_t(b.props.layer & 31) | uint32_t(b.props.type) << 5 |
                       uint32_t(triggers) << 7 | (b.id & 0x1fffffu) << 10;
    return int(g);
}

void BulletBackend::setShapes(BodyId id, std::vector<Shape> shapes) {
    Body& b = body(id);
    std::vector<Shape> removed;
    for (const Shape& old : b.shapes)
        if (std::none_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.key == old.key; }))
            removed.push_back(old);
    pairs_.dropShapes(removed);
    rebuild(b, [&] { b.shapes = std::move(shapes); });
    aabbsStale_ = true;
}

void BulletBackend::setProps(BodyId id, const BodyProps& props) {
    Body& b = body(id);
    // Type, layer and mass are built into the objects and their filter group, hence the full
    // rebuild. Pairs are not dropped here: one the new props rule out is no longer found by the
    // next step and ends there.
    rebuild(b, [&] { b.props = props; });
    aabbsStale_ = true;
}

void BulletBackend::setPose(BodyId id, const Pose& pose) {
    Body& b = body(id);
    place(b, bt(pose), b.props.type == BodyType::Kinematic);
    // A sleeping body would otherwise hang where it was put, without falling.
    if (b.props.type == BodyType::Dynamic) b.rigid()->activate(true);
    // The world does not refresh the boxes of resting bodies by itself, and a query made before
    // the next step must find the body at its new place.
    world_->updateSingleAabb(b.rigid());
    if (b.triggers.object) world_->updateSingleAabb(b.triggers.object.get());
}

Pose BulletBackend::pose(BodyId id) const {
    const btTransform& t = body(id).rigid()->getWorldTransform();
    return Pose{gl(t.getOrigin()), glm::normalize(gl(t.getRotation()))};
}

void BulletBackend::setVelocity(BodyId id, glm::vec3 linear, glm::vec3 angular) {
    Body& b = body(id);
    btRigidBody* r = b.rigid();
    if (b.props.type != BodyType::Dynamic) return;
    r->setLinearVelocity(bt(linear) * r->getLinearFactor());
    r->setAngularVelocity(bt(angular) * r->getAngularFactor());
    r->activate(true);
    // Contacts found by the next step are measured with this velocity. When the list is stale it
    // need not be noted, as listMoving() reads it from the body.
    if (!movingStale_ && b.motion >= 0) {
        moving_[size_t(b.motion)].v0[pre_] = r->getLinearVelocity();
        moving_[size_t(b.motion)].w0[pre_] = r->getAngularVelocity();
    }
}

bool BulletBackend::moving(BodyId id) const {
    return body(id).rigid()->isActive();
}

glm::vec3 BulletBackend::linearVelocity(BodyId id) const {
    return gl(body(id).rigid()->getLinearVelocity());
}
glm::vec3 BulletBackend::angularVelocity(BodyId id) const {
    return gl(body(id).rigid()->getAngularVelocity());
}

bool BulletBackend::readState(BodyId id, Pose& pose, glm::vec3& linear, glm::vec3& angular) const {
    const btRigidBody* r = body(id).rigid();
    // When the body sleeps, the caller's values are left as they were.
    if (!r->isActive()) return false;
    const btTransform& t = r->getWorldTransform();
    pose = Pose{gl(t.getOrigin()), glm::normalize(gl(t.getRotation()))};
    linear = gl(r->getLinearVelocity());
    angular = gl(r->getAngularVelocity());
    return true;
}

void BulletBackend::addForce(BodyId id, glm::vec3 force, glm::vec3 point) {
    Body& b = body(id);
    if (b.props.type != BodyType::Dynamic) return;
    btRigidBody* r = b.rigid();
    // Bullet wants the point relative to the centre of mass, which here is the body's origin. A
    // force (0, 10, 0) applied 1 m along x turns the body about z with 10 N·m.
    r->applyForce(bt(force), bt(point) - r->getWorldTransform().getOrigin());  // cleared after the step
    r->activate(true);
}

void BulletBackend::setGravity(glm::vec3 gravity) {
    gravity_ = gravity;
    world_->setGravity(bt(gravity));  // bodies without gravity keep theirs at 0
}

void BulletBackend::setLayerCollision(int a, int b, bool collide) {
    layers_.set(a, b, collide);
    // Pairs the broadphase already holds were let in by the old rule: every body goes in again.
    for (auto& body : bodies_) {
        if (!body) continue;
        world_->removeRigidBody(body->rigid());
        if (body->triggers.object) world_->removeCollisionObject(body->triggers.object.get());
        addToWorld(*body);
        if (body->props.type == BodyType::Dynamic) body->rigid()->activate(true);
    }
}

// Done lazily: many changes in a row cost one pass, made by the next step or query.
void BulletBackend::refreshAabbs() const {
    if (!aabbsStale_) return;
    aabbsStale_ = false;
    for (auto& b : bodies_) {
        if (!b) continue;
        world_->updateSingleAabb(b->rigid());
        if (b->triggers.object) world_->updateSingleAabb(b->triggers.object.get());
    }
}

// One step, in the phases the header names: the motion before it, Bullet's step and the bodies it moved,
// what touches after it, and the pairs that began and ended.
void BulletBackend::step(float dt, std::vector<ContactReport>& reports) {
    const int before = prepareMotion(dt);
    simulate(dt);
    harvestTouches();
    diffPairs(before, reports);
}

// The damping for this step length, and each kinematic body's velocity (how far setPose moved it); the
// dynamic bodies' were noted after the last step (and by setVelocity since). Returns the slot of the
// velocities before this step.
int BulletBackend::prepareMotion(float dt) {
    refreshAabbs();
    if (movingStale_) listMoving();
    if (dt != dampedFor_) {  // a new step length: the damping that makes the drags of it
        dampedFor_ = dt;
        for (auto& b : bodies_)
            if (b) damp(*b);
    }
    // The dynamic bodies' velocities before this step were noted after the last one (and by
    // setVelocity since); a kinematic body's is how far setPose moved it.
    const int now = pre_;
    pre_ ^= 1;
    for (int k : kinematic_) {
        Motion& m = moving_[size_t(k)];
        const btRigidBody* r = m.rigid;
        m.v0[now] =
            (r->getWorldTransform().getOrigin() - r->getInterpolationWorldTransform().getOrigin()) / dt;
        m.w0[now] = btVector3(0, 0, 0);
    }
    return now;
}

// Bullet's step, then the poses and velocities of the dynamic bodies it moved.
void BulletBackend::simulate(float dt) {
    world_->stepSimulation(dt, 0, dt);

    moved_.clear();
    for (Motion& m : moving_) {
        if (!m.dynamic) continue;
        if (!m.rigid->isActive()) {  // asleep: still when the next step begins
            m.v0[pre_] = m.w0[pre_] = btVector3(0, 0, 0);
            continue;
        }
        m.v0[pre_] = m.rigid->getLinearVelocity();
        m.w0[pre_] = m.rigid->getAngularVelocity();
        const btTransform& t = m.rigid->getWorldTransform();
        moved_.push_back(Moved{m.id, Pose{gl(t.getOrigin()), glm::normalize(gl(t.getRotation()))},
                               gl(m.v0[pre_]), gl(m.w0[pre_])});
        if (m.triggers) {
            m.triggers->setWorldTransform(m.rigid->getWorldTransform());
            world_->updateSingleAabb(m.triggers);
        }
    }
}

void BulletBackend::harvestTouches() {
    // What touches now, one entry per manifold point that touches (one per manifold between two single
    // shapes); sorted and merged with what touched before.
    touching_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    btPersistentManifold* const* all = dispatcher_->getInternalManifoldPointer();
    for (int i = 0; i < manifolds; ++i) {
        // The manifolds are large and the step has long left them behind in the cache: ask for the two
        // lines read of each (its bodies and count, and its first point) a few manifolds ahead.
        if (i + 6 < manifolds) {
            const btPersistentManifold* ahead = all[i + 6];
            __builtin_prefetch(&ahead->m_companionIdA);
            __builtin_prefetch(&ahead->getContactPoint(0).m_distance1);
        }
        if (i + 3 < manifolds) {  // and the tags of the objects of one whose first line is there by now
            const btPersistentManifold* ahead = all[i + 3];
            __builtin_prefetch(Tags::of(ahead->getBody0()));
            __builtin_prefetch(Tags::of(ahead->getBody1()));
        }
        btPersistentManifold* m = all[i];
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserIndex() <= 0 || o1->getUserIndex() <= 0) continue;
        const bool trigger0 = o0->getUserIndex2() == Triggers || o1->getUserIndex2() == Triggers;
        if (!o0->getUserIndex3() && !o1->getUserIndex3()) {  // two single shapes: one pair, no body looked at
            const float slop = trigger0 ? kTriggerSlop : kContactSlop;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > slop) continue;
                const ShapeKey ka = singleKey(o0), kb = singleKey(o1);
                if (!ka || !kb) break;
                pairs_.found(ShapePair::of(ka, kb, trigger0));
                touching_.push_back(Touch{ka, kb, &pt, o0, o1});
                break;
            }
            continue;
        }
        const Body& A = body(BodyId(o0->getUserIndex()));
        const Body& B = body(BodyId(o1->getUserIndex()));
        const Part& pa = o0->getUserIndex2() == Triggers ? A.triggers : A.solid;
        const Part& pb = o1->getUserIndex2() == Triggers ? B.triggers : B.solid;
        const bool trigger = o0->getUserIndex2() == Triggers || o1->getUserIndex2() == Triggers;
        const float slop = trigger ? kTriggerSlop : kContactSlop;
        const bool single = !pa.compound && !pb.compound;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > slop) continue;
            const ShapeKey ka = pa.keyAt(pt.m_index0), kb = pb.keyAt(pt.m_index1);
            if (!ka || !kb) continue;
            pairs_.found(ShapePair::of(ka, kb, trigger));
            touching_.push_back(Touch{ka, kb, &pt, o0, o1});
            if (single) break;
        }
    }
}

// The pairs touching now against those of the last step: the ends, then the begins in pair order, each
// with its point, normal and the relative velocity before the step (slot `now`).
void BulletBackend::diffPairs(int now, std::vector<ContactReport>& reports) {
    for (uint32_t n : pairs_.diff(reports)) {
        const Touch& t = touching_[n];
        const bool trigger = t.o0->getUserIndex2() == Triggers || t.o1->getUserIndex2() == Triggers;
        ContactReport r{ContactReport::Kind::Begin, trigger, t.a, t.b};
        if (!trigger) {
            const btManifoldPoint& pt = *t.point;
            const Body& A = body(BodyId(t.o0->getUserIndex()));
            const Body& B = body(BodyId(t.o1->getUserIndex()));
            const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            auto velocityAt = [&](const Body& b, const btCollisionObject* o) {
                if (b.motion < 0) return btVector3(0, 0, 0);  // static
                const Motion& m = moving_[size_t(b.motion)];
                return m.v0[now] + m.w0[now].cross(at - o->getWorldTransform().getOrigin());
            };
            r.point = gl(at);
            r.normal = gl(pt.m_normalWorldOnB);
            r.relativeVelocity = gl(velocityAt(A, t.o0) - velocityAt(B, t.o1));
        }
        reports.push_back(r);
    }
}

namespace {

bool seen(const btCollisionObject* o, const QueryFilter& f,
          const std::function<const BodyProps&(int)>& props) {
    if (o->getUserIndex() <= 0) return false;
    if (!f.includeTriggers && o->getUserIndex2() == Triggers) return false;
    // The shift brings the bit of the body's layer down to the lowest place.
    return (f.layerMask >> (props(o->getUserIndex()).layer & 31)) & 1u;
}

}  // namespace

namespace {

// Where a ray meets a box exactly, in the box's frame: Bullet's general convex cast strays by
// centimetres on boxes the size of a level's ground. A ray that starts inside the box does not meet it.
bool rayBox(const btVector3& from, const btVector3& dir, btScalar maxDistance, const btBoxShape& box,
            const btTransform& at, btScalar& distance, btVector3& normal) {
    // Ray and box are compared in the box's frame, where its faces lie across the axes. Turning
    // keeps lengths, so distances found there hold in the world.
    const btVector3 o = at.invXform(from);
    const btVector3 d = at.getBasis().transpose() * dir;
    const btVector3 h = box.getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // The ray runs along this pair of faces: it misses when it starts outside them, and
        // otherwise they set no limit.
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        // Distances to the two faces across this axis. From 5 m above a box of half height 1,
        // straight down, they are 6 and 4; swapped, the ray enters at 4 through the upper face and
        // leaves at 6.
        btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        btScalar s = -1;  // entering through the -h face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The ray is inside once it has passed the near face on every axis, so the latest entry
        // counts and its face gives the normal.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
    }
    // An entry below 0 means the ray starts inside the box or has it behind; an entry past the
    // exit means it goes by.
    if (axis < 0 || enter < 0 || enter > leave || enter > maxDistance) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    distance = enter;
    normal = at.getBasis() * n;
    return true;
}

// The nearest hit of one shape of an object, through Bullet for all but boxes.
struct ShapeHit {
    btScalar distance = BT_LARGE_FLOAT;
    btVector3 normal{0, 0, 0};
    int part = -1;  // the triangle of a mesh, when Bullet says
};

bool rayShape(const btVector3& from, const btVector3& dir, btScalar maxDistance, const btCollisionObject* o,
              const btCollisionShape* shape, const btTransform& at, ShapeHit& out) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btScalar d;
        btVector3 n;
        if (!rayBox(from, dir, maxDistance, *static_cast<const btBoxShape*>(shape), at, d, n)) return false;
        out = ShapeHit{d, n, -1};
        return true;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from, from + dir * maxDistance);
    struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int part = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    } near(from, from + dir * maxDistance);
    const btTransform fromT(btQuaternion::getIdentity(), from),
        toT(btQuaternion::getIdentity(), from + dir * maxDistance);
    btCollisionObjectWrapper wrap(nullptr, shape, o, at, -1, -1);
    btCollisionWorld::rayTestSingleInternal(fromT, toT, &wrap, near);
    if (!near.hasHit()) return false;
    btVector3 n = near.m_hitNormalWorld;
    if (n.length2() > 0) n.normalize();
    out = ShapeHit{near.m_closestHitFraction * maxDistance, n, near.part};
    return true;
}

// The objects whose bounding boxes a ray (or a sphere of `reach` swept along it) crosses, from the
// broadphase: the candidates each query then meets exactly.
std::vector<const btCollisionObject*> alongTheWay(const btCollisionWorld& world, const btVector3& from,
                                                  const btVector3& dir, btScalar maxDistance,
                                                  btScalar reach) {
    struct Candidates : btBroadphaseRayCallback {
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } candidates;
    for (int i = 0; i < 3; ++i) {
        candidates.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? BT_LARGE_FLOAT : btScalar(1) / dir[i];
        candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0;
    }
    candidates.m_lambda_max = maxDistance;
    const btVector3 grow(reach, reach, reach);
    const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, from + dir * maxDistance, candidates,
                                                                  -grow, grow);
    return std::move(candidates.found);
}

}  // namespace

std::optional<RayHit> BulletBackend::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                             const QueryFilter& filter) const {
    refreshAabbs();
    auto props = [this](int i) -> const BodyProps& { return body(BodyId(i)).props; };
    std::function<const BodyProps&(int)> fn = props;
    const btVector3 from = bt(origin), dir = bt(direction);
    // The broadphase finds the objects whose boxes the ray crosses; each is then met exactly.
    const std::vector<const btCollisionObject*> found = alongTheWay(*world_, from, dir, maxDistance, 0.f);

    const btCollisionObject* best = nullptr;
    ShapeHit nearest;
    int bestChild = -1;
    for (const btCollisionObject* o : found) {
        if (!seen(o, filter, fn)) continue;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& t = o->getWorldTransform();
        auto consider = [&](const btCollisionShape* s, const btTransform& at, int child) {
            ShapeHit h;
            if (!rayShape(from, dir, maxDistance, o, s, at, h) || h.distance >= nearest.distance) return;
            nearest = h;
            best = o;
            bestChild = child >= 0 ? child : h.part;
        };
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int c = 0; c < compound->getNumChildShapes(); ++c)
                consider(compound->getChildShape(c), t * compound->getChildTransform(c), c);
        } else {
            consider(shape, t, -1);
        }
    }
    if (!best) return std::nullopt;
    const Body& b = body(BodyId(best->getUserIndex()));
    const Part& part = best->getUserIndex2() == Triggers ? b.triggers : b.solid;
    const ShapeKey key = part.keyAt(bestChild);
    if (!key) return std::nullopt;
    return RayHit{key, origin + direction * float(nearest.distance), gl(nearest.normal),
                  float(nearest.distance)};
}

std::optional<RayHit> BulletBackend::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                float maxDistance, const QueryFilter& filter) const {
    // What the sphere touches where it starts is not met.
    const std::vector<ShapeKey> touching = overlapSphere(origin, radius, filter);
    std::function<const BodyProps&(int)> props = [this](int i) -> const BodyProps& {
        return body(BodyId(i)).props;
    };
    const btVector3 from = bt(origin), dir = bt(direction), to = bt(origin + direction * maxDistance);
    // The broadphase finds the objects whose boxes the swept sphere crosses; each is then swept exactly.
    const std::vector<const btCollisionObject*> found = alongTheWay(*world_, from, dir, maxDistance, radius);

    btSphereShape sphere(radius);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    std::optional<RayHit> best;
    for (const btCollisionObject* o : found) {
        if (!seen(o, filter, props)) continue;
        const Body& b = body(BodyId(o->getUserIndex()));
        const Part& part = o->getUserIndex2() == Triggers ? b.triggers : b.solid;
        auto consider = [&](const btCollisionShape* shape, const btTransform& at, int child) {
            const ShapeKey key = part.keyAt(child);
            if (!key || std::find(touching.begin(), touching.end(), key) != touching.end()) return;
            btCollisionWorld::ClosestConvexResultCallback near(from, to);
            btCollisionObjectWrapper wrap(nullptr, shape, o, at, -1, child);
            btCollisionWorld::objectQuerySingleInternal(&sphere, fromT, toT, &wrap, near, 0.f);
            if (!near.hasHit()) return;
            const float distance = float(near.m_closestHitFraction) * maxDistance;
            if (best && distance >= best->distance) return;
            btVector3 n = near.m_hitNormalWorld;
            if (n.length2() > 0) n.normalize();
            best = RayHit{key, gl(near.m_hitPointWorld), gl(n), distance};
        };
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int c = 0; c < compound->getNumChildShapes(); ++c)
                consider(compound->getChildShape(c), o->getWorldTransform() * compound->getChildTransform(c),
                         c);
        } else {
            consider(shape, o->getWorldTransform(), -1);
        }
    }
    return best;
}

std::vector<ShapeKey> BulletBackend::overlapSphere(glm::vec3 center, float radius,
                                                   const QueryFilter& filter) const {
    refreshAabbs();
    btSphereShape sphere(radius);
    // Never added to the world. Its user index stays at Bullet's -1, by which the callback tells
    // it from a body's part.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    std::function<const BodyProps&(int)> props = [this](int i) -> const BodyProps& {
        return body(BodyId(i)).props;
    };
    struct Touching : btCollisionWorld::ContactResultCallback {
        const BulletBackend* self;
        const QueryFilter* filter;
        const std::function<const BodyProps&(int)>* props;
        std::vector<ShapeKey> keys;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // The query's own filter decides here; the layers' collision table plays no part in
            // it.
            return seen(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter, *props);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > kTriggerSlop) return 0;
            // The probe is one side; the other is a body's part.
            const bool probeFirst = w0->getCollisionObject()->getUserIndex() <= 0;
            const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const int index = probeFirst ? index1 : index0;
            const Body& b = self->body(BodyId(o->getUserIndex()));
            const Part& part = o->getUserIndex2() == Triggers ? b.triggers : b.solid;
            // A shape may give several contact points with the sphere, so a key already listed is
            // not added again.
            if (ShapeKey k = part.keyAt(index); k && std::find(keys.begin(), keys.end(), k) == keys.end())
                keys.push_back(k);
            return 0;
        }
    } cb;
    cb.self = this;
    cb.filter = &filter;
    cb.props = &props;
    // Reports back through cb before it returns, so the pointers to the locals set above stay
    // valid for as long as they are used.
    world_->contactTest(&probe, cb);
    return cb.keys;
}

}  // namespace engine
