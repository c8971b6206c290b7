#pragma once
// PhysicsInternal: what the physics module (physics.h) is made of, for the engine's own use: the
// bookkeeping that turns components into the backend's bodies from step to step, and the probes the
// engine's tests and benchmarks read (of()).
//
// The step keeps a list of what each body should be (a Want per Rigidbody, and per collider that no
// Rigidbody moves) with its colliders grouped by body, made again only when a collider or body joins,
// leaves, is enabled or disabled, or an object changes its parent; each step hands over what changed
// against the Body it made last time, and writes back what the backend moved.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_store.h"
#include "engine/physics/backend.h"
#include "engine/physics/events.h"
#include "engine/physics/physics.h"

namespace engine {

struct TypeInfo;

class PhysicsInternal final : private ComponentObserver {
public:
    PhysicsInternal(ObjectStore& store, const Clock& clock, const AppSettings* settings);
    ~PhysicsInternal() override;
    PhysicsInternal(const PhysicsInternal&) = delete;
    PhysicsInternal& operator=(const PhysicsInternal&) = delete;

    static PhysicsInternal& of(Physics& physics) { return *physics.in_; }
    static const PhysicsInternal& of(const Physics& physics) { return *physics.in_; }

    // The pairs begun and not yet ended, as the callbacks know them.
    size_t trackedPairs() const { return events_.trackedPairs(); }
    // The bodies made on the backend.
    size_t bodyCount() const { return order_.size(); }

private:
    friend class Physics;
    struct Body;
    // What one body should be, as the last grouping found it.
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
        // A dynamic body of one collider on its own object, a root: the hand-over compares its pose,
        // fields and velocities with what it last handed over or wrote back, and is done when all hold.
        bool dynamicRoot = false;
    };

    void useBackend(std::unique_ptr<PhysicsBackend> backend);
    void step();
    void setLayerCollision(int a, int b, bool collide);
    int layerNamed(std::string_view name);
    void addForce(const Rigidbody& body, glm::vec3 force, std::optional<glm::vec3> point);
    // Physics's queries, as physics.h has them.
    std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, bool includeTriggers,
                                         uint32_t layerMask);
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      bool includeTriggers, uint32_t layerMask);
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, bool includeTriggers, uint32_t layerMask);

    void loadLayers();
    void sync();
    void group();                   // which colliders make which body
    void handOver(bool regrouped);  // the bodies' props, shapes, poses and velocities to the backend
    void settle(Want& w, const Body& b);
    void writeBack();
    void writeBack(Body& b, const Pose& p, glm::vec3 v, glm::vec3 w);
    void freeze(Body& b, const char* what);
    uint64_t joinOrder(SlotId collider) const;
    Rigidbody* bodyOf(const Collider& c);
    std::optional<RaycastHit> hitOf(const std::optional<RayHit>& h);
    void join(Collider& c);
    void join(Rigidbody& b);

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
    std::vector<std::pair<size_t, Physics::StepHook>> hooks_;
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
