#pragma once
// BulletBackend: rigid bodies with contact response, on the Bullet library.
//
// Each body is a Bullet rigid body holding its solid shapes (one shape, or a compound), plus, when it
// has triggers, a second object holding them that follows the body and pushes nothing. Static bodies
// have mass 0; kinematic bodies are moved by setPose and give way to nothing; dynamic bodies sleep when
// they come to rest and wake when touched, moved or given a velocity. A dynamic body turns about its
// object's origin. Drag slows velocities by drag × step each step, before gravity (Bullet's own damping,
// worked out for the step length).
//
// Pairs follow backend.h: a filter on the broadphase keeps out pairs of one body, of layers that do
// not collide, of two static bodies, and solid pairs with no dynamic side. A pair touches while its
// contact manifold has a point within 1 cm (contacts) or with no gap (triggers); contacts found by a
// step are those at the start of the step, after the poses set since the last one.
//
// One step of dt is one Bullet step of dt: the same calls in the same order give the same poses.
#include <functional>
#include <memory>

#include "engine/physics/backend.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btOverlapFilterCallback;
class btCollisionObject;
class btRigidBody;
class btManifoldPoint;

namespace engine {

class BulletBackend final : public PhysicsBackend {
public:
    BulletBackend();
    ~BulletBackend() override;

    std::string name() const override { return "bullet"; }

    BodyId createBody(const BodyProps& props, const Pose& pose, std::vector<Shape> shapes) override;
    void destroyBody(BodyId body) override;
    void setShapes(BodyId body, std::vector<Shape> shapes) override;
    void setProps(BodyId body, const BodyProps& props) override;
    void setPose(BodyId body, const Pose& pose) override;
    Pose pose(BodyId body) const override;
    void setVelocity(BodyId body, glm::vec3 linear, glm::vec3 angular) override;
    bool moving(BodyId body) const override;
    const std::vector<Moved>* movedBodies() const override { return &moved_; }
    glm::vec3 linearVelocity(BodyId body) const override;
    glm::vec3 angularVelocity(BodyId body) const override;
    bool readState(BodyId body, Pose& pose, glm::vec3& linear, glm::vec3& angular) const override;
    void addForce(BodyId body, glm::vec3 force, glm::vec3 point) override;
    void setGravity(glm::vec3 gravity) override;
    void setLayerCollision(int a, int b, bool collide) override;

    void step(float dt, std::vector<ContactReport>& reports) override;

    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter) const override;
    std::vector<ShapeKey> overlapSphere(glm::vec3 center, float radius,
                                        const QueryFilter& filter) const override;
    std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                     const QueryFilter& filter) const override;

    struct Body;
    struct Part;

private:
    // A pair touching in this step (find number n of pairs_ is touching_[n]): the manifold point that
    // shows it.
    struct Touch {
        ShapeKey a, b;  // as the manifold has them
        const btManifoldPoint* point;
        const btCollisionObject *o0, *o1;
    };
    class Filter;
    struct Motion;  // a body that is not static, as the step walks them

    Body& body(BodyId id) const;
    void build(Body& b);       // makes both parts from b.shapes and b.props and adds them to the world
    void unbuild(Body& b);     // takes them out of the world and frees them
    void damp(Body& b) const;  // its drags as Bullet's damping, for steps of dampedFor_
    void addToWorld(Body& b);
    void rebuild(Body& b, const std::function<void()>& change);
    void refreshAabbs() const;
    void listMoving();
    // The phases of step(), in order.
    int prepareMotion(float dt);
    void simulate(float dt);
    void harvestTouches();
    void diffPairs(int now, std::vector<ContactReport>& reports);
    bool layersCollide(int a, int b) const { return layers_.collide(a, b); }

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::vector<std::unique_ptr<Body>> bodies_;  // index + 1 is the body id; ids are not reused
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    LayerMatrix layers_;
    PairDiff pairs_{PairDiff::BeginOrder::ByPair};
    std::vector<Touch> touching_;  // this step's finds
    std::vector<Motion> moving_;   // the bodies that are not static, in id order
    std::vector<Moved> moved_;     // the dynamic ones awake after the last step
    std::vector<int> kinematic_;   // the kinematic ones, by place in moving_
    int pre_ = 0;                  // the slot of Motion's velocities that holds those before the coming step
    bool movingStale_ = true;
    float dampedFor_ = 0.f;  // the step length the bodies' damping was worked out for
    mutable bool aabbsStale_ = false;
};

}  // namespace engine
