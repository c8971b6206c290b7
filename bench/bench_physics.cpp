// The physics step: a stress world through our layer and the same world in raw Bullet (what our transform
// sync, event collection and dispatch cost on top), and the gameplay scene with level 1 shown.
//
// The stress world: static ground, 200 dynamic 1 m boxes of mass 1 dropped in a 10 x 10 x 2 grid, and
// four cars of mass 1,200 driven round a circle through them: bodies steered by their velocity (the
// same in raw Bullet), and in BM_StressWorldVehicles the vehicle kit's cars on their wheels. Each benchmark
// runs the same 3,000 steps of 0.02 s from the same start, so the boxes fall, settle and are pushed about in
// both.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/kits/builtin.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game/state/game_manager.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 3000;
constexpr int kCars = 4;
constexpr float kCircle = 9.f;     // m, round the grid's middle
constexpr float kCarSpeed = 10.f;  // m/s

glm::vec3 boxStart(int i) {
    return {float(i % 10) * 1.5f - 6.75f, 4.f + float(i / 100) * 1.5f, float(i / 10 % 10) * 1.5f - 6.75f};
}
glm::vec3 carStart(int c) {
    const float a = float(c) * 6.2831853f / kCars;
    return {kCircle * std::cos(a), 0.75f, kCircle * std::sin(a)};
}
// Along the circle, anticlockwise seen from above.
glm::vec3 carHeading(glm::vec3 at) {
    glm::vec3 t{-at.z, 0.f, at.x};
    return glm::length(t) > 1e-4f ? glm::normalize(t) : glm::vec3(1.f, 0.f, 0.f);
}

struct Bumps final : Behaviour {
    int hits = 0;
    void onCollisionEnter(const Collision&) override { ++hits; }
};

struct Stress {
    Registry registry;
    DevLog log;
    MemoryPrefs prefs;
    std::unique_ptr<World> world;
    std::vector<Rigidbody*> cars;
    std::vector<GameObject> boxes;
    bool kitCars = false;

    // Cars steered by their velocity (what raw Bullet can do the same way), or the vehicle kit's raycast
    // cars on four wheels, all on one held throttle and steer.
    explicit Stress(bool vehicles = false) : kitCars(vehicles) {
        registerBuiltins(registry);
        registry.add<Bumps>("Bumps");
        world = std::make_unique<World>(WorldServices{registry, log, prefs, "."});
        world->clock().setFixedDeltaTime(kStep);
        world->physics().useBackend(makePhysicsBackend("bullet"));
        GameObject ground = world->objects().createObject("Ground");
        ground.transform().setPosition({0.f, -0.5f, 0.f});
        ground.transform().setLocalScale({200.f, 1.f, 200.f});
        ground.add<BoxCollider>();
        for (int i = 0; i < 200; ++i) {
            GameObject b = world->objects().createObject("Box");
            b.transform().setPosition(boxStart(i));
            b.add<BoxCollider>();
            b.add<Rigidbody>().useGravity = true;
            boxes.push_back(b);
        }
        for (int c = 0; c < kCars; ++c) {
            GameObject car = world->objects().createObject("Car");
            car.transform().setPosition(carStart(c));
            auto& rb = car.add<Rigidbody>();
            rb.mass = 1200.f;
            rb.useGravity = true;
            car.add<Bumps>();
            cars.push_back(&rb);
            if (!kitCars) {
                car.add<BoxCollider>().size = {2.f, 1.5f, 4.5f};
                rb.freezeRotationX = rb.freezeRotationZ = true;
                continue;
            }
            const glm::vec3 at = carStart(c);
            car.transform().setPosition({at.x, 0.6f, at.z});
            car.transform().setEulerAngles({0.f, glm::degrees(std::atan2(-at.z, at.x)), 0.f});
            car.setLayer(2);
            auto& body = car.add<BoxCollider>();
            body.center = {0.f, 0.25f, 0.f};
            body.size = {1.9f, 1.2f, 4.4f};
            car.add<VehicleController>();
            for (int i = 0; i < 4; ++i) {
                GameObject wheel = world->objects().createObject("Wheel", car);
                wheel.transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, 0.f, i < 2 ? 1.35f : -1.35f});
                auto& w = wheel.add<WheelCollider>();
                w.stiffness = 58860.f;
                w.steers = i < 2;
                w.drives = w.handbrake = i >= 2;
            }
        }
        world->objects().flushAwake();
        if (kitCars) {
            world->input().setAction(Action::Throttle, 0.5f);
            world->input().setAction(Action::Steer, -0.35f);
            world->input().beginFrame();
        }
    }
    void step() {
        if (kitCars) {
            world->physics().step();
            return;
        }
        for (Rigidbody* rb : cars) {
            const glm::vec3 v = carHeading(rb->transform().position()) * kCarSpeed;
            rb->velocity = {v.x, rb->velocity.y, v.z};
        }
        world->physics().step();
    }
};

void BM_StressWorld(benchmark::State& state) {
    Stress s;
    for (auto _ : state) s.step();
    int hits = 0;
    for (Rigidbody* rb : s.cars) hits += rb->gameObject().get<Bumps>().hits;
    state.counters["carHits"] = hits;
    state.counters["bodies"] = double(PhysicsInternal::of(s.world->physics()).bodyCount());
    double height = 0.;
    for (GameObject b : s.boxes) height += b.transform().position().y;
    state.counters["boxHeight"] = height;
}
BENCHMARK(BM_StressWorld)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// The stress world with the vehicle kit's cars: raycast wheels, springs and tyres through our layer.
void BM_StressWorldVehicles(benchmark::State& state) {
    Stress s(true);
    for (auto _ : state) s.step();
    int hits = 0;
    for (Rigidbody* rb : s.cars) hits += rb->gameObject().get<Bumps>().hits;
    state.counters["carHits"] = hits;
    state.counters["kmh"] = s.cars[0]->gameObject().get<VehicleController>().speed;
}
BENCHMARK(BM_StressWorldVehicles)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// The same world made directly on Bullet, stepped the same way: the bodies made in the order our layer
// makes them (bodies, then level geometry) and damped as a Rigidbody's default angular drag damps, so
// both run the very same simulation and only the layer's own work tells them apart.
struct RawStress {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(100.f, 0.5f, 100.f)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape carShape{btVector3(1.f, 0.75f, 2.25f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> boxes, cars;

    btRigidBody* add(btCollisionShape& shape, float mass, glm::vec3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.f) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
        info.m_friction = 0.5f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        if (mass > 0.f) {  // an angular drag of 0.05 per second, as damping for steps of kStep
            const float kept = 1.f - Rigidbody().angularDrag * kStep;
            bodies.back()->setDamping(0.f, 1.f - std::pow(kept, 1.f / kStep));
        }
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    RawStress() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < 200; ++i) boxes.push_back(add(boxShape, 1.f, boxStart(i)));
        for (int c = 0; c < kCars; ++c) {
            btRigidBody* car = add(carShape, 1200.f, carStart(c));
            car->setAngularFactor(btVector3(0, 1, 0));
            cars.push_back(car);
        }
        add(groundShape, 0.f, {0.f, -0.5f, 0.f});
    }
    ~RawStress() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void step() {
        for (btRigidBody* car : cars) {
            const btVector3& o = car->getWorldTransform().getOrigin();
            const glm::vec3 v = carHeading({o.x(), o.y(), o.z()}) * kCarSpeed;
            car->setLinearVelocity(btVector3(v.x, car->getLinearVelocity().y(), v.z));
            car->activate(true);
        }
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BM_StressWorldRawBullet(benchmark::State& state) {
    RawStress s;
    for (auto _ : state) s.step();
    // Where the boxes ended: the same figure as BM_StressWorld's when both ran the same simulation.
    double height = 0.;
    for (btRigidBody* b : s.boxes) height += b->getWorldTransform().getOrigin().y();
    state.counters["boxHeight"] = height;
}
BENCHMARK(BM_StressWorldRawBullet)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// The gameplay scene as a player meets level 1, stepped once per iteration, on the named backend. A
// fixed number of steps, as the stress world's: the scene settles as it steps (bodies fall asleep), so
// a run that chose its own count would time another stretch of the scene on a faster or slower build.
void BM_GameplayLevel1(benchmark::State& state, const char* backend) {
    Registry registry;
    registerBuiltins(registry);
    game::registerAll(registry);
    DevLog log;
    MemoryPrefs prefs;
    prefs.setInt("FIRSTTIME", 0);  // the controls tutorial was seen before
    World world(WorldServices{registry, log, prefs, PATROL_SOURCE_DIR "/content"});
    game::GameManager::Instance().i_CurrentLevel = 1;
    game::GameManager::Instance().bus_Number = 1;
    std::string why;
    world.physics().useBackend(makePhysicsBackend(backend));
    if (!world.scenes().loadNow(2, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) world.frame();  // the level set up and the car settled
    for (auto _ : state) world.physics().step();
    state.counters["bodies"] = double(PhysicsInternal::of(world.physics()).bodyCount());
}
BENCHMARK_CAPTURE(BM_GameplayLevel1, overlap, "overlap")->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameplayLevel1, bullet, "bullet")->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
