#pragma once
// The test car of the vehicle and drive tests, on Bullet: flat ground, and a sedan of 1,200 kg — a body
// box above four wheels, the front ones steering, the rear ones driving and held by the handbrake.
#include <string>

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/kits/vehicle/wheel_collider.h"
#include "engine/physics/backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"

namespace enginetest {

constexpr int kCarLayer = 2;

// Switches the world to Bullet and lays a ground box whose top is at y = 0.
inline void makeGround(engine::World& world) {
    world.physics().useBackend(engine::makePhysicsBackend("bullet"));
    engine::GameObject ground = world.objects().createObject("Ground");
    ground.transform().setPosition({0.f, -0.5f, 0.f});
    ground.transform().setLocalScale({10000.f, 1.f, 10000.f});
    ground.add<engine::BoxCollider>();
}

inline engine::GameObject makeCar(engine::World& world, std::string name, glm::vec3 at) {
    using namespace engine;
    ObjectStore& s = world.objects();
    GameObject c = s.createObject(std::move(name));
    c.setLayer(kCarLayer);
    c.transform().setPosition(at);
    auto& rb = c.add<Rigidbody>();
    rb.mass = 1200.f;
    rb.useGravity = true;
    auto& box = c.add<BoxCollider>();
    box.center = {0.f, 0.4f, 0.f};
    box.size = {1.8f, 0.8f, 4.2f};
    c.add<VehicleController>();
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        GameObject wheel = s.createObject(front ? "Front" : "Rear", c);
        wheel.transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, 0.f, front ? 1.35f : -1.35f});
        auto& wc = wheel.add<WheelCollider>();
        wc.steers = front;
        wc.drives = wc.handbrake = !front;
        s.createObject("Mesh", wheel);
    }
    return c;
}

}  // namespace enginetest
