#pragma once
// OverlapBackend: the physics engine's first backend, with no contact response. Dynamic bodies move by
// their velocity (after gravity, drag and frozen axes) and pass through everything; pairs are found by
// testing shapes for overlap after the bodies moved.
//
// Forces move a body along their line only (no inertia here: a body turns only by its angular velocity).
//
// Shapes are tested in world space and axis-aligned: a box is placed at its world center with its
// half extents as given, its rotation ignored; a sphere is exact; a capsule and a mesh are their
// axis-aligned bounding boxes (a capsule is exact against a sphere). That is enough for trigger
// volumes and for telling that two bodies touch. Queries use the same shapes.
//
// Pairs are tested only where one side is not Static, so level geometry, however large, is never
// tested against itself. Pairs are found in body creation order, shapes in the order given, and begin in
// that order.
#include "engine/physics/backend.h"

namespace engine {

class OverlapBackend final : public PhysicsBackend {
public:
    std::string name() const override { return "overlap"; }

    BodyId createBody(const BodyProps& props, const Pose& pose, std::vector<Shape> shapes) override;
    void destroyBody(BodyId body) override;
    void setShapes(BodyId body, std::vector<Shape> shapes) override;
    void setProps(BodyId body, const BodyProps& props) override;
    void setPose(BodyId body, const Pose& pose) override;
    Pose pose(BodyId body) const override;
    void setVelocity(BodyId body, glm::vec3 linear, glm::vec3 angular) override;
    glm::vec3 linearVelocity(BodyId body) const override;
    glm::vec3 angularVelocity(BodyId body) const override;
    void addForce(BodyId body, glm::vec3 force, glm::vec3 point) override;
    void setGravity(glm::vec3 gravity) override { gravity_ = gravity; }
    void setLayerCollision(int a, int b, bool collide) override;

    void step(float dt, std::vector<ContactReport>& reports) override;

    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter) const override;
    std::vector<ShapeKey> overlapSphere(glm::vec3 center, float radius,
                                        const QueryFilter& filter) const override;
    std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                     const QueryFilter& filter) const override;

    // A shape placed in the world: a sphere or capsule core (segment p0..p1 with a radius) or a box.
    struct Placed {
        bool round = false;  // sphere or capsule: p0, p1, radius; else the box min/max
        glm::vec3 p0{0.f}, p1{0.f};
        float radius = 0.f;
        glm::vec3 min{0.f}, max{0.f};
    };

private:
    struct Body {
        BodyProps props;
        Pose pose;
        glm::vec3 velocity{0.f}, angularVelocity{0.f};
        glm::vec3 force{0.f};  // for the next step
        std::vector<Shape> shapes;
        std::vector<Placed> placed;  // the shapes where the body is now
        bool alive = false;
    };
    // A pair touching in this step (find number n of pairs_ is found_[n]): its shapes as tested.
    struct Find {
        uint32_t first, second;  // the bodies, by index
        uint32_t s, t;           // their shapes
    };

    Body& body(BodyId id);
    const Body& body(BodyId id) const;
    void place(Body& b);
    [[gnu::noinline]] ContactReport beginOf(const Find& f) const;
    bool layersCollide(int a, int b) const { return layers_.collide(a, b); }
    template <class F>
    void eachShape(const QueryFilter& filter, F&& f) const;

    std::vector<Body> bodies_;  // index + 1 is the body id; ids are not reused
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    LayerMatrix layers_;
    PairDiff pairs_{PairDiff::BeginOrder::AsFound};
    std::vector<Find> found_;  // this step's finds
};

}  // namespace engine
