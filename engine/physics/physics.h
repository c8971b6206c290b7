#pragma once
// Physics: the fixed step (step 2 of the frame), its trigger and collision events, and shape queries,
// on a backend (backend.h) that does the simulating.
//
// The world runs step() once per clock().fixedDeltaTime() of scaled time, through an accumulator over
// the frames' scaled time (time scale 0: no step). Each step, in this order:
//   1. the components are handed to the backend: a body for each Rigidbody active in the hierarchy,
//      with the colliders it moves (enabled, active in the hierarchy) as its shapes, and a static body
//      for each such collider that no Rigidbody moves. Kinematic bodies and level geometry go where
//      their transforms are; a dynamic body whose transform was set by code since the last step
//      jumps there; velocities set by code replace the body's;
//   2. the backend steps; dynamic bodies that moved write their world position and rotation, and
//      every dynamic body its velocities, back. A body that went non-finite is logged by name and
//      frozen where it last was (made kinematic), and the step goes on;
//   3. pairs (see backend.h for which colliders pair; colliders that share a Rigidbody never do):
//      - a trigger pair: trigger enter when the overlap starts, trigger exit when it ends, or when
//        either side becomes disabled or inactive. No exit is sent when a side was destroyed.
//      - a contact pair: collision enter once when contact starts, with the contact point, normal and
//        relative velocity; collision exit when it ends (again when a side becomes disabled or
//        inactive; never for a destroyed side). Enter again only after the pair separated.
//   4. the step's events are dispatched: trigger exits, collision exits (each in the order those pairs
//      began), then trigger enters, then collision enters, the pairs that began in one step in the
//      order their colliders joined (earlier first). Each side in turn: the receiver is the collider's
//      object, and also the object of its Rigidbody when that is another one (a parent).
// A step with no collider and no body costs nothing.
//
// Dispatch (the step's, and the scenario runner's trigger-enter / collide): onTriggerEnter /
// onTriggerExit / onCollisionEnter / onCollisionExit of every behaviour on the target, enabled or not,
// while the target is alive and active in the hierarchy, each inside the world's error boundary. Before
// each callback the target, the behaviour and the other collider are looked up again: a callback may
// deactivate or destroy things, and a callback whose other side is gone is skipped.
//
// Backend: the content's settings.json may name one ("physics.backend": "overlap" or "bullet");
// without it the world runs on defaultPhysicsBackend().
//
// Layers: a body's shapes are on its object's layer (a Rigidbody's object, or the collider's object for
// level geometry). Two layers collide (pair at all, triggers included) unless setLayerCollision said
// otherwise; the content's settings.json names layers ("physics.layers": names by number) and pairs
// that never collide ("physics.ignore": ["traffic/traffic", ...]).
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/object_store.h"
#include "engine/physics/backend.h"
#include "engine/physics/events.h"

namespace engine {

class ObjectStore;
class Clock;
class AppSettings;
struct TypeInfo;
class Collider;
class Rigidbody;
struct Collision;

struct RaycastHit {
    Collider* collider = nullptr;  // valid for the current callback only
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // of the surface hit, towards the ray's origin
    float distance = 0.f;
};
using LinecastHit = RaycastHit;

class Physics final : private ComponentObserver {
public:
    // On defaultPhysicsBackend(). Colliders and bodies join when they are first awoken (the store
    // tells); `settings` names the layers (see above), none when null.
    Physics(ObjectStore& store, const Clock& clock, const AppSettings* settings = nullptr);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Moves the world onto another backend: every body is made again on it at the next step or query,
    // and pairs under way end without callbacks.
    void useBackend(std::unique_ptr<PhysicsBackend> backend);
    const PhysicsBackend& backend() const { return *backend_; }

    void step();  // one fixed step of clock().fixedDeltaTime()

    void triggerEnter(GameObject target, Collider& other) { events_.triggerEnter(target, other); }
    void triggerExit(GameObject target, Collider& other) { events_.triggerExit(target, other); }
    void collisionEnter(GameObject target, const Collision& collision) {
        events_.collisionEnter(target, collision);
    }
    void collisionExit(GameObject target, const Collision& collision) {
        events_.collisionExit(target, collision);
    }

    // Queries against the colliders taking part (enabled, active), where their transforms are now.
    // Results point at colliders valid for the current callback only. `layerMask` bit n: layer n seen.
    // Every collider touching the sphere, in joining order.
    std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, bool includeTriggers = true,
                                         uint32_t layerMask = ~0u);
    // The first collider hit on the segment from `from` to `to`, nearest first.
    std::optional<RaycastHit> linecast(glm::vec3 from, glm::vec3 to, bool includeTriggers = true,
                                       uint32_t layerMask = ~0u);
    // The first collider hit by the ray within maxDistance.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      bool includeTriggers = true, uint32_t layerMask = ~0u);
    // The first collider a sphere of `radius` meets, swept from `origin` along `direction` for
    // maxDistance (distance: how far its centre went); one it already touches at `origin` is not met.
    // Boxes may be met up to `radius` early at their edges and corners.
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                         bool includeTriggers = true, uint32_t layerMask = ~0u);
    // How far along the way from `from` to `to` a sphere of `radius` gets without touching a solid
    // collider (triggers do not count) that is not under `ignore`: `to` when the way is clear, else the
    // sphere's centre where it first touches. A camera that backs away from what it looks at (`ignore`)
    // stops in front of a wall instead of inside it.
    glm::vec3 clearAlong(glm::vec3 from, glm::vec3 to, float radius, GameObject ignore);
    // raycast against the bodies where the last step left them, without handing the components over
    // first: cheaper, for kits that look for level geometry every frame (a path mover's ground).
    std::optional<RaycastHit> raycastAsStepped(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                               bool includeTriggers = true, uint32_t layerMask = ~0u);
    // The layers that a body on `layer` meets, without `layer` itself: what a vehicle's own rays look at.
    uint32_t layersMetBy(int layer) const;

    // Before every step, once the components were handed over, the hooks run in the order they were
    // added: where kits apply the forces of that step (a vehicle's suspension and tyres). Changes to
    // components made in a hook reach the backend at the next step; forces go through addForce. Queries
    // made from a hook see the bodies as they were handed over for this step.
    using StepHook = std::function<void(float dt)>;
    size_t addStepHook(StepHook hook);  // an id for removeStepHook
    void removeStepHook(size_t id);
    // A force (newtons) at a world point (the body's position when none is given) for the coming step
    // only: call it from a step hook. Nothing for a body that is not dynamic or not in the step.
    void addForce(const Rigidbody& body, glm::vec3 force, std::optional<glm::vec3> point = std::nullopt);

    void setGravity(glm::vec3 g);
    glm::vec3 gravity() const { return gravity_; }
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return layers_.collide(a, b); }
    // The number of a layer named in settings.json ("physics.layers"), or -1.
    int layerNamed(std::string_view name);

    float fixedDeltaTime() const;

    // Engine use: colliders and bodies join when they are first awoken.
    void join(Collider& c);
    void join(Rigidbody& b);
    size_t trackedPairs() const { return events_.trackedPairs(); }
    size_t bodyCount() const { return order_.size(); }

private:
    struct Body;

    void loadLayers();
    void sync();
    void group();                   // which colliders make which body
    void handOver(bool regrouped);  // the bodies' props, shapes, poses and velocities to the backend
    struct Want;
    void settle(Want& w, const Body& b);
    void writeBack();
    void writeBack(Body& b, const Pose& p, glm::vec3 v, glm::vec3 w);
    void freeze(Body& b, const char* what);
    uint64_t joinOrder(SlotId collider) const;
    Rigidbody* bodyOf(const Collider& c);
    std::optional<RaycastHit> hitOf(const std::optional<RayHit>& h);

    void joined(Component& c) override;
    void enabled(Component&) override { regroup_ = true; }
    void disabled(Component&) override { regroup_ = true; }
    void left(Component&) override { regroup_ = true; }

    ObjectStore& world_;
    const Clock& clock_;
    const AppSettings* settings_;
    std::unique_ptr<PhysicsBackend> backend_;
    PhysicsEvents events_;
    std::vector<SlotId> colliders_, rigidbodies_;    // joining order
    std::unordered_map<uint64_t, uint64_t> joined_;  // collider key → joining sequence
    uint64_t nextJoin_ = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Body>> bodies_;  // by Rigidbody or collider key
    std::vector<Body*> order_;                                    // bodies in creation order
    std::vector<Body*> byId_;                                     // by backend id - 1; null when gone
    // Scratch for sync(), kept from step to step.
    struct Want {
        uint64_t key;
        GameObject object;
        ObjectData* data;  // the object's
        Rigidbody* rb;
        uint32_t first, count;  // its colliders in grouped_
        Body* body = nullptr;   // once made
        // Level geometry whose pose the last hand-over was sure of: the object's pose version and layer
        // then. While both hold and its collider's fields are as they were, nothing is to hand over, and
        // the step looks no further than this record, the object's and the collider's.
        bool settled = false;
        int32_t layer = 0;
        uint32_t poseVersion = 0;
    };
    std::vector<Want> wants_;
    std::vector<std::pair<uint32_t, Collider*>> members_;  // (want, collider) in joining order
    std::vector<Collider*> grouped_;                       // the same by want
    std::vector<Shape> scratch_;
    uint64_t syncStamp_ = 0;
    // The lists above hold until a collider or body joins, leaves, is enabled or disabled, or an object
    // changes its parent.
    bool regroup_ = true;
    uint64_t hierarchySeen_ = 0;
    const TypeInfo* rigidbodyType_ = nullptr;
    std::vector<ContactReport> reports_;
    std::vector<std::pair<size_t, StepHook>> hooks_;
    size_t nextHook_ = 1;
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    LayerMatrix layers_;
    std::vector<std::string> layerNames_;
    std::unordered_set<uint64_t> warned_;  // bodies and colliders already reported as bad
    bool layersLoaded_ = false;
    bool empty_ = true;     // nothing joined and nothing under way
    bool inHooks_ = false;  // the step hooks are running: queries see what was handed over
};

}  // namespace engine
