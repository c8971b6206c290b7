/*
 * Moves and turns a first-person rig each frame from the controls layer and, when the object has
 * one, its touch input. An update looks, walks and falls in that order, so walking follows the
 * heading just turned to and the fall probes the ground under the place just reached. Obstacle and
 * ground tests go through the rig ray helpers, which skip the rig's own colliders. The pitch,
 * fallSpeed and grounded fields carry the state from frame to frame.
 */
#include "engine/kits/rig/on_foot.h"

#include <algorithm>

#include "engine/kits/rig/ray.h"
#include "engine/kits/rig/touch_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

namespace engine {

void FirstPersonMotor::update() {
    const float dt = deltaTime();
    if (dt <= 0.f) return;
    if (!standsFree()) return;  // seated, the gun aims with the crosshair over a steady view
    look(dt);
    walk(dt);
    fall(dt);
}

bool FirstPersonMotor::standsFree() const {
    if (!gameObject().parent().empty()) return false;  // seated: the vehicle carries the rig
    const Camera* eye = head.empty() ? nullptr : head.tryGet<Camera>();
    return eye && eye->enabled && head.activeInHierarchy();
}

void FirstPersonMotor::look(float dt) {
    const Input& in = world().input();
    float yaw = in.action(Action::AimX) * lookSpeed * dt;
    float up = in.action(Action::AimY) * lookSpeed * dt;
    if (auto* touch = gameObject().tryGet<MobileTouchInput>()) {
        // Not scaled by dt, unlike the axes above: a drag is a distance, not a rate. At 180
        // degrees per screen, a quarter of a screen turns 45 degrees.
        yaw += touch->lookX * touchLookSpeed;
        up += touch->lookY * touchLookSpeed;
    }
    if (yaw != 0.f) {
        const Transform t = transform();
        t.setLocalRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * t.localRotation());
    }
    // Pitch is summed in its own field and the head's angles are rebuilt from it, so the limit
    // holds however far the input pushes.
    pitch = std::clamp(pitch + up, -maxPitch, maxPitch);
    if (!head.empty()) head.transform().setLocalEulerAngles({-pitch, 0.f, 0.f});
}

void FirstPersonMotor::walk(float dt) {
    const Input& in = world().input();
    float mx = in.action(Action::MoveX), my = in.action(Action::MoveY);
    if (auto* touch = gameObject().tryGet<MobileTouchInput>()) {
        mx += touch->moveX;
        my += touch->moveY;
    }
    mx = std::clamp(mx, -1.f, 1.f);
    my = std::clamp(my, -1.f, 1.f);
    if (mx == 0.f && my == 0.f) return;

    const Transform t = transform();
    auto flat = [](glm::vec3 v) {
        v.y = 0.f;
        const float l = glm::length(v);
        return l > 0.f ? v / l : v;
    };
    glm::vec3 wish = flat(t.right()) * mx + flat(t.forward()) * my;
    // Full input on both axes gives a length of about 1.41, capped to 1 so diagonals are no
    // faster; half a tilt forward gives 0.5, or 1.5 m/s at a walkSpeed of 3.
    const float tilt = std::min(1.f, glm::length(wish));
    if (tilt <= 0.f) return;
    const glm::vec3 dir = glm::normalize(wish);
    float distance = walkSpeed * tilt * dt;

    // The capsule's middle sphere may not come to overlap anything solid: the move stops where it would,
    // a millimetre short. A rig that stands in something already may move out of it.
    const glm::vec3 middle = t.position();
    distance = rig::freeDistance(world().physics(), gameObject(), radius, middle, dir, distance);
    t.setPosition(middle + dir * distance);
}

void FirstPersonMotor::fall(float dt) {
    // From rest with a dt of 0.1 the drop is 0.098 m: a gap of 0.05 m puts the feet on the ground,
    // a larger one leaves fallSpeed at 0.981.
    rig::fall(world().physics(), gameObject(), height, groundProbe, dt, fallSpeed, grounded);
}

void FirstPersonMotor::describe(Describe<FirstPersonMotor>& d) {
    d.ref("head", &FirstPersonMotor::head)
        .field("walkSpeed", &FirstPersonMotor::walkSpeed)
        .field("lookSpeed", &FirstPersonMotor::lookSpeed)
        .field("touchLookSpeed", &FirstPersonMotor::touchLookSpeed)
        .field("maxPitch", &FirstPersonMotor::maxPitch)
        .field("radius", &FirstPersonMotor::radius)
        .field("height", &FirstPersonMotor::height)
        .field("groundProbe", &FirstPersonMotor::groundProbe)
        .field("pitch", &FirstPersonMotor::pitch)
        .field("fallSpeed", &FirstPersonMotor::fallSpeed)
        .field("grounded", &FirstPersonMotor::grounded);
}

}  // namespace engine
