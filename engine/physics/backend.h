#pragma once
// PhysicsBackend: what the physics module (physics.h) asks of a physics engine. The module turns
// Rigidbody and collider components into bodies and shapes, keeps them in step with the transforms,
// and turns the backend's raw contact reports into the trigger and collision callbacks; a backend only
// simulates, reports the pairs that begin and end touching, and answers queries.
//
// Bodies. One body per Rigidbody (its shapes: every collider that the body moves, its own and its
// children's, a compound when there are several) and one static body per collider that no Rigidbody
// moves. A body is Static (never moves), Kinematic (moved by setPose only, pushes dynamic bodies,
// is never pushed) or Dynamic (moved by the simulation: velocities, gravity, contacts).
// Shapes are placed in the body's frame and already scaled.
//
// Pairs. Two shapes of one body never pair. Two shapes pair when their bodies' layers collide (see
// setLayerCollision) and:
//   - a trigger pair: at least one shape is a trigger and at least one body is not Static;
//   - a contact pair: neither shape is a trigger and at least one body is Dynamic.
// A contact pair pushes its bodies apart (a backend without contact response may let them pass);
// a trigger pair never pushes. Touching counts as overlapping.
//
// Reports. step() appends what changed since the previous step(), in an order that is the same on
// every run with the same calls: a Begin when a pair starts overlapping, an End when it stops, and an
// End for every begun pair that lost a shape through setShapes or destroyBody in between. A pair
// that has begun ends exactly once.
//
// Queries see the bodies where the last setPose or step put them; they never report anything.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The caller's name for a shape (the physics module uses the collider's id); handed back in reports and
// query results. 0 is never used.
using ShapeKey = uint64_t;
// A backend's name for a body; 0 is no body.
using BodyId = uint32_t;

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct Shape {
    ShapeType type = ShapeType::Box;
    ShapeKey key = 0;
    bool isTrigger = false;
    glm::vec3 position{0.f};                 // in the body's frame
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};  // in the body's frame
    glm::vec3 halfExtents{0.5f};             // Box
    float radius = 0.5f;                     // Sphere, Capsule
    float height = 2.f;                      // Capsule: end to end, caps included, along the local y axis
    std::vector<glm::vec3> vertices;         // Mesh: triangles in the shape's frame, for Static bodies
    std::vector<uint32_t> indices;           //   three per triangle

    friend bool operator==(const Shape&, const Shape&) = default;
};

enum class BodyType { Static, Kinematic, Dynamic };

// Everything about a body but its pose, velocities and shapes.
struct BodyProps {
    BodyType type = BodyType::Static;
    float mass = 1.f;  // Dynamic only; > 0
    float drag = 0.f;  // linear damping per second, >= 0
    float angularDrag = 0.05f;
    bool useGravity = true;
    glm::bvec3 freezePosition{false};  // world axes the simulation may not move the body along
    glm::bvec3 freezeRotation{false};  // world axes it may not turn the body about
    int layer = 0;                     // 0 to 31

    friend bool operator==(const BodyProps&, const BodyProps&) = default;
};

struct Pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    friend bool operator==(const Pose&, const Pose&) = default;
};

struct ContactReport {
    enum class Kind { Begin, End };
    Kind kind = Kind::Begin;
    bool trigger = false;  // a trigger pair (see above), else a contact pair
    ShapeKey a = 0, b = 0;
    // Begin of a contact pair only: a point where the shapes touch (world space), the contact normal
    // pointing from b's shape towards a's, and a's velocity minus b's at that point before the step
    // resolved the contact.
    glm::vec3 point{0.f}, normal{0.f}, relativeVelocity{0.f};
};

struct RayHit {
    ShapeKey key = 0;
    glm::vec3 point{0.f}, normal{0.f};
    float distance = 0.f;  // from the ray's origin
};

// Which layers pair (32 layers, every pair until set otherwise): the one table the physics module and
// each backend keep.
class LayerMatrix {
public:
    bool collide(int a, int b) const { return (rows_[a & 31] >> (b & 31)) & 1u; }
    void set(int a, int b, bool collide) {
        a &= 31;
        b &= 31;
        if (collide) {
            rows_[a] |= 1u << b;
            rows_[b] |= 1u << a;
        } else {
            rows_[a] &= ~(1u << b);
            rows_[b] &= ~(1u << a);
        }
    }
    // Bit n: layer `a` pairs with layer n.
    uint32_t row(int a) const { return rows_[a & 31]; }

private:
    uint32_t rows_[32] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                          ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
};

// Two shapes that pair, the smaller key first. Pairs sort by a, then b, then contact before trigger:
// the order PairDiff reports ends in.
struct ShapePair {
    ShapeKey a = 0, b = 0;
    bool trigger = false;
    static ShapePair of(ShapeKey x, ShapeKey y, bool trigger) {
        return x < y ? ShapePair{x, y, trigger} : ShapePair{y, x, trigger};
    }
    friend auto operator<=>(const ShapePair&, const ShapePair&) = default;
};

// PairDiff: the pairs under way from step to step, and the reports (see Reports above) of what began
// and ended between two steps; the one bookkeeping of pairs both backends keep.
//
// Each step a backend hands over every pair that touches now, in the order it finds them (find 0, 1,
// ...; a pair found more than once stands as it was found first), then diff() appends the Ends:
//   1. the pairs that lost a shape since the last step (dropShapes), in the order they were dropped;
//   2. the pairs under way that were not found, in pair order;
// and hands back the finds that begin a pair, for the backend to append their Begins in that order:
// in pair order (ByPair) or in the order they were found (AsFound). An End names its pair's shapes
// smaller key first.
class PairDiff {
public:
    enum class BeginOrder { ByPair, AsFound };
    explicit PairDiff(BeginOrder order) : order_(order) {}

    // A pair touching now: find number n, counted from 0 since the last diff().
    void found(const ShapePair& pair) {
        // Most steps find what the last one found, in the same order: those finds are only counted.
        if (asBefore_) {
            if (matched_ < lastFound_.size() && lastFound_[matched_] == pair) {
                ++matched_;
                return;
            }
            keepMatched();
        }
        found_.push_back(pair);
    }
    // This step's Ends into `reports`; the finds (by number) whose Begins follow, in their order. The
    // next find is number 0 again.
    const std::vector<uint32_t>& diff(std::vector<ContactReport>& reports);

    // Ends every pair under way with a shape among `removed`: reported by the next diff().
    void dropShapes(const std::vector<Shape>& removed);
    // The pairs under way after the last diff() and the drops since, in pair order.
    const std::vector<ShapePair>& pairs() const { return pairs_; }

private:
    BeginOrder order_;
    std::vector<ShapePair> pairs_;      // under way, sorted
    std::vector<ShapePair> found_;      // this step's finds, as found
    std::vector<ShapePair> lastFound_;  // the last full diff's finds, as found
    // While asBefore_, this step's finds are the first matched_ of lastFound_, and found_ is empty.
    bool asBefore_ = true;
    size_t matched_ = 0;
    void keepMatched();
    bool dropped_ = false;  // pairs were dropped since the last diff()
    std::vector<ContactReport> droppedEnds_;
    // Where each pair under way is in pairs_, by a hash of the pair (open addressing, a power of two
    // long), made again after pairs_ changed: a step's finds are looked up, not sorted, and only those
    // that begin are sorted.
    struct Slot {
        ShapeKey a, b;
        uint32_t trigger, at;  // at: the place in pairs_, kEmpty for none
    };
    static constexpr uint32_t kEmpty = ~0u;
    std::vector<Slot> places_;
    bool placed_ = false;         // places_ holds pairs_ as it is
    std::vector<uint32_t> seen_;  // by place in pairs_: the last diff that found it
    uint32_t stamp_ = 0;
    void place();
    uint32_t placeOf(const ShapePair& pair) const;
    // A pair found that was not under way, with its find's number; sorted by pair, then number.
    struct Find {
        ShapeKey a, b;
        uint32_t trigger, n;
    };
    std::vector<Find> fresh_;
    std::vector<ShapePair> now_;
    std::vector<uint32_t> begun_;
};

struct QueryFilter {
    bool includeTriggers = true;
    uint32_t layerMask = ~0u;  // bit n: bodies on layer n are seen
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual std::string name() const = 0;

    virtual BodyId createBody(const BodyProps& props, const Pose& pose, std::vector<Shape> shapes) = 0;
    virtual void destroyBody(BodyId body) = 0;
    virtual void setShapes(BodyId body, std::vector<Shape> shapes) = 0;
    virtual void setProps(BodyId body, const BodyProps& props) = 0;
    // Static and Dynamic bodies jump there (a teleport: velocities are kept); a Kinematic body is
    // there at the start of the next step, moving from its previous pose during it.
    virtual void setPose(BodyId body, const Pose& pose) = 0;
    virtual Pose pose(BodyId body) const = 0;
    virtual void setVelocity(BodyId body, glm::vec3 linear, glm::vec3 angular) = 0;
    // False only when the body cannot have moved in the last step (it sleeps): its pose and velocities
    // need not be read back.
    virtual bool moving(BodyId /*body*/) const { return true; }
    virtual glm::vec3 linearVelocity(BodyId body) const = 0;
    virtual glm::vec3 angularVelocity(BodyId body) const = 0;
    // The dynamic bodies that can have moved in the last step (the rest sleep), in the order they were
    // made, each with its state after it (as readState gives it); null when the backend keeps no such
    // list, and then each dynamic body is asked (readState).
    struct Moved {
        BodyId body;
        Pose pose;
        glm::vec3 linear, angular;
    };
    virtual const std::vector<Moved>* movedBodies() const { return nullptr; }
    // All of a body's state after a step at once; false (and nothing read) when it cannot have moved.
    virtual bool readState(BodyId body, Pose& pose, glm::vec3& linear, glm::vec3& angular) const {
        if (!moving(body)) return false;
        pose = this->pose(body);
        linear = linearVelocity(body);
        angular = angularVelocity(body);
        return true;
    }

    // A force (newtons) at a world point, for the next step only; off the body's origin it also turns
    // the body. Dynamic bodies only.
    virtual void addForce(BodyId body, glm::vec3 force, glm::vec3 point) = 0;

    virtual void setGravity(glm::vec3 gravity) = 0;  // (0, -9.81, 0) until set
    // Whether bodies on layers a and b pair at all; every pair of layers does until set.
    virtual void setLayerCollision(int a, int b, bool collide) = 0;

    // One fixed step of dt seconds; appends what began and ended (see Reports).
    virtual void step(float dt, std::vector<ContactReport>& reports) = 0;

    // The nearest shape the ray from `origin` along the unit `direction` meets within maxDistance.
    virtual std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                          const QueryFilter& filter) const = 0;
    // Every shape that overlaps the sphere (touching counts), in any order.
    virtual std::vector<ShapeKey> overlapSphere(glm::vec3 center, float radius,
                                                const QueryFilter& filter) const = 0;
    // The nearest shape a sphere of `radius` meets, swept from `origin` along the unit `direction` for
    // maxDistance: `distance` is how far its centre went, `point` where it touched, `normal` the
    // surface's there. A shape the sphere already touches at `origin` is not met (what the cast starts
    // inside of). Boxes may be met up to `radius` early at their edges and corners (a backend may sweep
    // against the box grown by the radius).
    virtual std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                             float maxDistance, const QueryFilter& filter) const = 0;
};

// The backends this build has, by name ("overlap"; "bullet" when built with it).
std::vector<std::string> physicsBackendNames();
// A new backend by name; null for an unknown name.
std::unique_ptr<PhysicsBackend> makePhysicsBackend(const std::string& name);
// The name of the backend a new world uses.
std::string defaultPhysicsBackend();

}  // namespace engine
