/*
 * Moves a walking object across the ground once a frame and keeps a third-person camera behind it.
 * The walker takes its horizontal step first and falls second, so the fall works from the place
 * the step ended. The camera reads the walker's transform and nothing else of its state: each
 * update settles from the shown objects whether the view is live, turns the heading by the aim
 * action, and then places itself. Angles here are yaws in degrees, with 0 along +z.
 */
#include "engine/kits/rig/walker.h"

#include <algorithm>
#include <cmath>

#include "engine/kits/rig/ray.h"
#include "engine/kits/rig/touch_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

namespace engine {

namespace {

// The unit direction of v on the ground, or the zero vector when v points almost straight up or
// down. Callers compare with zero to pick another direction, so nothing here divides by a
// vanishing length.
glm::vec3 flat(glm::vec3 v) {
    v.y = 0.f;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0.f);
}

// Degrees about the world's up axis of a direction on the ground, 0 along +z.
float yawOf(glm::vec3 dir) {
    // With x as the first argument, 0 lies along +z and 90 along +x: (1, 0, 0) gives 90.
    return glm::degrees(std::atan2(dir.x, dir.z));
}

// The inverse of yawOf for unit ground directions: 90 gives (1, 0, 0).
glm::vec3 headingDir(float yaw) {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0.f, std::cos(r)};
}

}  // namespace

// ---- Walker ----------------------------------------------------------------------------------------------

void Walker::update() {
    const float dt = deltaTime();
    // Leaves `moving` at its last value, unlike a hidden figure, which clears it.
    if (dt <= 0.f) return;
    // Gravity stops here as well, so the object keeps its height while the figure is hidden.
    if (figure.empty() || !figure.activeInHierarchy()) {
        moving = false;
        return;
    }
    walk(dt);
    fall(dt);
}

float Walker::freeDistance(glm::vec3 from, glm::vec3 dir, float distance) const {
    return rig::freeDistance(world().physics(), gameObject(), radius, from, dir, distance);
}

void Walker::walk(float dt) {
    const Input& in = world().input();
    float mx = in.action(Action::MoveX), my = in.action(Action::MoveY);
    if (auto* touch = gameObject().tryGet<MobileTouchInput>()) {
        mx += touch->moveX;
        my += touch->moveY;
    }
    mx = std::clamp(mx, -1.f, 1.f);
    my = std::clamp(my, -1.f, 1.f);
    moving = false;
    if (mx == 0.f && my == 0.f) return;

    const Transform axes = view.empty() ? transform() : view.transform();
    glm::vec3 forward = flat(axes.forward());
    // A view looking straight down or up has no heading on the ground, so the object's own forward
    // stands in.
    if (forward == glm::vec3(0.f)) forward = flat(transform().forward());
    // Forward turned a quarter about the up axis: forward (0, 0, 1) gives right (1, 0, 0).
    const glm::vec3 right(forward.z, 0.f, -forward.x);
    const glm::vec3 wish = right * mx + forward * my;
    // Both axes at full give a length of 1.41, capped to 1 so diagonals are no faster; a single
    // axis at 0.5 gives half speed.
    const float tilt = std::min(1.f, glm::length(wish));
    if (tilt <= 0.f) return;
    const glm::vec3 dir = glm::normalize(wish);

    // Face the way he walks.
    const Transform body = figure.transform();
    const float want = yawOf(dir);
    const float have = yawOf(flat(body.forward()));
    // Brings the difference into -180..180 so he turns the short way: want 170 and have -170
    // differ by 340, which becomes -20.
    float turn = std::remainder(want - have, 360.f);
    // At 540 degrees a second and a frame of 1/60 s, this is at most 9 degrees.
    turn = std::clamp(turn, -turnSpeed * dt, turnSpeed * dt);
    // Built from the yaw alone, so any pitch or roll the figure had is dropped.
    body.setRotation(glm::angleAxis(glm::radians(have + turn), glm::vec3(0, 1, 0)));

    // Walk, and slide along what stops him with the rest of the step.
    const Transform t = transform();
    glm::vec3 at = t.position();
    const float distance = speed * tilt * dt;
    const float went = freeDistance(at, dir, distance);
    at += dir * went;
    const float rest = distance - went;
    if (rest > 1e-4f) {
        // Along whichever ground axis keeps more of the step.
        const glm::vec3 alongX = flat(glm::vec3(dir.x, 0.f, 0.f)), alongZ = flat(glm::vec3(0.f, 0.f, dir.z));
        // The part of the leftover step that lies along each axis. With dir (0.6, 0, 0.8) and 0.1
        // m left, sx is 0.06 and sz 0.08, so z is tried first.
        const float sx = std::abs(dir.x) * rest, sz = std::abs(dir.z) * rest;
        const glm::vec3 first = sx >= sz ? alongX : alongZ, second = sx >= sz ? alongZ : alongX;
        const float d1 = sx >= sz ? sx : sz, d2 = sx >= sz ? sz : sx;
        float slid = freeDistance(at, first, d1);
        // Only one axis is used in a frame; the weaker one gets its turn when the stronger is
        // blocked at once.
        if (slid > 1e-4f) {
            at += first * slid;
        } else {
            slid = freeDistance(at, second, d2);
            at += second * slid;
        }
    }
    // Measured from the positions, so pushing straight into a wall does not count as moving.
    moving = glm::length(at - t.position()) > 1e-5f;
    t.setPosition(at);
}

void Walker::fall(float dt) {
    rig::fall(world().physics(), gameObject(), height, groundProbe, dt, fallSpeed, grounded);
}

void Walker::describe(Describe<Walker>& d) {
    d.ref("figure", &Walker::figure)
        .optionalRef("view", &Walker::view)
        .field("speed", &Walker::speed)
        .field("turnSpeed", &Walker::turnSpeed)
        .field("radius", &Walker::radius)
        .field("height", &Walker::height)
        .field("groundProbe", &Walker::groundProbe)
        .field("fallSpeed", &Walker::fallSpeed)
        .field("grounded", &Walker::grounded)
        .field("moving", &Walker::moving);
}

// ---- WalkerCamera ----------------------------------------------------------------------------------------

void WalkerCamera::start() {
    // The camera stays off until the first update has seen which objects are shown.
    live = false;
    if (auto* cam = gameObject().tryGet<Camera>()) cam->enabled = false;
}

void WalkerCamera::setLive(bool on) {
    // The heading is taken over only on the change from off to on. update calls this with true in
    // each frame the figure shows, and without the test on `live` the player's own turning would
    // be overwritten every time.
    if (on && !live) {
        // Look on the way the driving view looked.
        glm::vec3 from = !drivingView.empty() ? flat(drivingView.transform().forward()) : glm::vec3(0.f);
        // If neither object gives a direction on the ground, the old heading stays.
        if (from == glm::vec3(0.f) && !walker.empty()) from = flat(walker.transform().forward());
        if (from != glm::vec3(0.f)) heading = yawOf(from);
    }
    live = on;
    if (auto* cam = gameObject().tryGet<Camera>()) cam->enabled = on;
}

void WalkerCamera::update() {
    // When the figure is hidden and the driving view exists but is not active yet, neither branch
    // runs and the camera stays as it was.
    if (!figure.empty() && figure.activeInHierarchy())
        setLive(true);
    else if (drivingView.empty() || drivingView.activeInHierarchy())
        setLive(false);
    if (!live || walker.empty()) return;
    heading += world().input().action(Action::AimX) * lookSpeed * deltaTime();
    // Kept within -180..180 so it cannot grow without limit: 190 becomes -170.
    heading = std::remainder(heading, 360.f);
    place();
}

void WalkerCamera::place() {
    const glm::vec3 target = walker.transform().position();
    const Transform self = transform();
    const glm::vec3 lookAt = target + glm::vec3(0.f, lookAbove, 0.f);
    glm::vec3 at = target - headingDir(heading) * distance + glm::vec3(0.f, height, 0.f);
    // Never inside a wall or a vehicle: in along the line of sight to 0.3 m short of what stands between.
    if (auto* physics = store()->module<Physics>()) at = physics->clearAlong(lookAt, at, 0.3f, walker);
    self.setPosition(at);
    // Taken from the position after the wall test, so the pitch fits the place where the camera
    // really stands.
    const glm::vec3 d = lookAt - self.position();
    const float len = glm::length(d);
    // Written as a negation so that a length that is not a number returns here too.
    if (!(len > 1e-4f)) return;
    // Looking down is a positive pitch. At the default distances, d.y is 1 - 2.6 = -1.6 over a
    // length of about 5.25, which gives some 17.7 degrees.
    const float pitch = glm::degrees(std::asin(std::clamp(-d.y / len, -1.f, 1.f)));
    self.setEulerAngles({pitch, heading, 0.f});
}

void WalkerCamera::describe(Describe<WalkerCamera>& d) {
    d.ref("walker", &WalkerCamera::walker)
        .ref("figure", &WalkerCamera::figure)
        .optionalRef("drivingView", &WalkerCamera::drivingView)
        .field("distance", &WalkerCamera::distance)
        .field("height", &WalkerCamera::height)
        .field("lookAbove", &WalkerCamera::lookAbove)
        .field("lookSpeed", &WalkerCamera::lookSpeed)
        .field("heading", &WalkerCamera::heading)
        .field("live", &WalkerCamera::live);
}

}  // namespace engine
