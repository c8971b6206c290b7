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
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/backend.h"

namespace engine {

class ObjectStore;
class Clock;
class AppSettings;
class Collider;
class Rigidbody;
struct Collision;
class PhysicsInternal;

struct RaycastHit {
    Collider* collider = nullptr;  // valid for the current callback only
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // of the surface hit, towards the ray's origin
    float distance = 0.f;
};
using LinecastHit = RaycastHit;

class Physics final {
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
    const PhysicsBackend& backend() const;

    void step();  // one fixed step of clock().fixedDeltaTime()

    void triggerEnter(GameObject target, Collider& other);
    void triggerExit(GameObject target, Collider& other);
    void collisionEnter(GameObject target, const Collision& collision);
    void collisionExit(GameObject target, const Collision& collision);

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
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, bool includeTriggers = true,
                                         uint32_t layerMask = ~0u);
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
    glm::vec3 gravity() const;
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    // The number of a layer named in settings.json ("physics.layers"), or -1.
    int layerNamed(std::string_view name);

    float fixedDeltaTime() const;

private:
    friend class PhysicsInternal;  // what the module is made of (physics_internal.h)
    std::unique_ptr<PhysicsInternal> in_;
};

}  // namespace engine
