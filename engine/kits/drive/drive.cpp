/*
 * Turns where a vehicle is and where it should go into clamped control values. poseOf reads the
 * vehicle, RouteDriver::step compares that pose with the route and returns a Controls, and applyTo
 * writes it to the input; aimAt and screenAim work out view aiming without stored state. Route
 * progress and the stuck, backing-up and detour timers live in the driver between steps, so each
 * vehicle needs its own driver, stepped once per frame with that frame's dt.
 */
#include "engine/kits/drive/drive.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/platform/input.h"

namespace engine::drive {

namespace {

// World z becomes the 2D y, so in the code below `.y` of a flattened vector means forward, not
// height.
glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

float clamp1(float v) {
    return std::clamp(v, -1.f, 1.f);
}

}  // namespace

Pose poseOf(GameObject vehicle) {
    Pose p;
    const Transform t = vehicle.transform();
    p.position = t.position();
    p.forward = t.forward();
    // The controller's speed is in km/h: 36 becomes 10 m/s. Without a controller the default 0
    // stays.
    if (auto* c = vehicle.tryGet<VehicleController>()) p.speed = c->speed / 3.6f;
    return p;
}

void Controls::applyTo(Input& input) const {
    input.setAction(Action::Throttle, clamp1(throttle));
    input.setAction(Action::Brake, std::clamp(brake, 0.f, 1.f));
    input.setAction(Action::Steer, clamp1(steer));
    input.setAction(Action::Handbrake, handbrake ? 1.f : 0.f);
}

void release(Input& input) {
    Controls{}.applyTo(input);
}

float headingError(glm::vec3 forward, glm::vec3 toward) {
    const glm::vec2 f = flat(forward), t = flat(toward);
    if (glm::dot(f, f) < 1e-12f || glm::dot(t, t) < 1e-12f) return 0.f;
    // Cross product over dot product gives a signed angle without normalising. Facing +z (0, 1)
    // with the target at +x (1, 0) gives atan2(1, 0), which is +90, to the right.
    return glm::degrees(std::atan2(f.y * t.x - f.x * t.y, f.x * t.x + f.y * t.y));
}

RouteDriver::RouteDriver(std::vector<glm::vec3> points, RouteOptions options)
    : points_(std::move(points)), options_(options) {}

float RouteDriver::remaining(glm::vec3 from) const {
    // Also guards the points_[next_] access below, which would be out of range after arrival or on
    // an empty route.
    if (arrived()) return 0.f;
    float d = glm::length(flat(points_[next_]) - flat(from));
    for (size_t i = next_ + 1; i < points_.size(); ++i)
        d += glm::length(flat(points_[i]) - flat(points_[i - 1]));
    return d;
}

glm::vec2 RouteDriver::pursuitPoint(glm::vec2 at) const {
    // Walk the remaining legs `lookahead` metres from the vehicle: first to the next point, then on.
    float left = options_.lookahead;
    glm::vec2 from = at;
    for (size_t i = next_; i < points_.size(); ++i) {
        const glm::vec2 to = flat(points_[i]);
        const float leg = glm::length(to - from);
        // With a lookahead of 7 and the next point 3 m away, 3 m are used up and the aim lies 4 m
        // along the following leg. The tiny minimum keeps a zero-length leg from dividing by zero.
        if (leg >= left && leg > 1e-6f) return from + (to - from) * (left / leg);
        left -= leg;
        from = to;
    }
    return from;  // the last point
}

Controls RouteDriver::step(const Pose& pose, float dt) {
    Controls c;
    const glm::vec2 at = flat(pose.position);

    // 1. Points reached or gone past.
    while (next_ < points_.size()) {
        const glm::vec2 p = flat(points_[next_]);
        bool passed = glm::length(p - at) <= options_.reach;
        if (!passed && next_ + 1 < points_.size()) {
            // Past the point along the leg to the next one, and close to it: the corner was cut.
            const glm::vec2 leg = flat(points_[next_ + 1]) - p;
            // The distance limit, 12 m at the default reach, stops a vehicle far off to the side
            // from skipping a point merely because it is beyond it in the leg's direction.
            passed = glm::dot(at - p, leg) > 0.f && glm::length(p - at) <= 3.f * options_.reach;
        }
        if (!passed) break;
        ++next_;
    }
    if (arrived()) {
        slow_ = 0.f;
        backing_ = 0.f;
        if (options_.stopAtEnd) {
            c.brake = 1.f;
            // The handbrake waits until the vehicle is under 1 m/s; above that the foot brake
            // works alone.
            c.handbrake = std::abs(pose.speed) < 1.f;
        } else {
            c.throttle = 0.3f;
        }
        return c;
    }

    // 2. Steering by pure pursuit.
    const glm::vec2 aim = pursuitPoint(at);
    const glm::vec2 to = aim - at;
    const float error = headingError(pose.forward, glm::vec3(to.x, 0.f, to.y));
    const float steer = clamp1(error / options_.maxSteerAngle);

    // 4. Unsticking comes first: while backing up, nothing else.
    if (backing_ > 0.f) {
        backing_ -= dt;
        c.throttle = -1.f;
        c.steer = backSteer_;
        // The last frame of backing up clears the slow time, so the detour starts with a fresh
        // stuck count.
        if (backing_ <= 0.f) {
            slow_ = 0.f;
            detour_ = options_.detourTime;
        }
        return c;
    }

    // 3. Speed: what the heading error allows now, and what lets the car slow in time for the corners ahead.
    auto cornerSpeed = [&](float degrees) {
        const float turn = std::min(std::abs(degrees), 90.f) / 90.f;
        // Blends linearly from cruise to corner: with 25 and 5, an error of 45° gives 15 m/s, and
        // anything from 90° up gives 5.
        return options_.cruise + (options_.corner - options_.cruise) * turn;
    };
    float target = cornerSpeed(error);
    {
        glm::vec2 from = at;
        float along = 0.f;
        // The limit is tested before a leg is added, so one long leg may carry the look ahead past
        // 150 m.
        for (size_t i = next_; i + 1 < points_.size() && along < 150.f; ++i) {
            const glm::vec2 p = flat(points_[i]), q = flat(points_[i + 1]);
            along += glm::length(p - from);
            const float bend = headingError(glm::vec3(p.x - from.x, 0.f, p.y - from.y),
                                            glm::vec3(q.x - p.x, 0.f, q.y - p.y));
            const float v = cornerSpeed(bend);
            // The highest speed now that can still fall to v at the corner, from v² +
            // 2·decel·distance. A 5 m/s corner 50 m ahead at 4 m/s² allows about 20.6 m/s.
            target = std::min(target, std::sqrt(v * v + 2.f * options_.decel * along));
            from = p;
        }
    }
    if (options_.stopAtEnd) {
        const float left = remaining(pose.position);
        // With 20 m left, reach 4 and decel 4 this is sqrt(8 · 18) + 1 = 13 m/s. The added 1 keeps
        // the target above zero, so the car doesn't stall short of the end.
        target = std::min(
            target, std::sqrt(2.f * options_.decel * std::max(left - options_.reach * 0.5f, 0.f)) + 1.f);
    }
    const float diff = target - pose.speed;
    if (diff >= 0.f) {
        // The base of 0.2 holds speed once the target is met; full throttle comes at 1.6 m/s too
        // slow.
        c.throttle = std::clamp(diff * 0.5f + 0.2f, 0.f, 1.f);
    } else {
        c.brake = std::clamp(-diff * 0.3f, 0.f, 1.f);
    }
    c.steer = steer;
    if (detour_ > 0.f) {
        // Out of the way of what stopped it: turned aside, the nose where backing up pointed it.
        detour_ -= dt;
        // Subtracting backSteer_ steers opposite to the backing-up lock. The route's steer adds at
        // most 0.3 either way, so the turn stays at 0.7 or more towards that side.
        c.steer = clamp1(steer * 0.3f - backSteer_);
        c.throttle = std::max(c.throttle, 0.5f);
        c.brake = 0.f;
    }

    // A low target does not count as being stuck, since the car is then meant to crawl.
    if (std::abs(pose.speed) < 1.f && target > 1.5f) {
        slow_ += dt;
        if (slow_ >= options_.stuckTime) {
            backing_ = options_.backUpTime;
            backSteer_ = steer >= 0.f ? -1.f : 1.f;
        }
    } else {
        slow_ = 0.f;
    }
    return c;
}

AimAxes aimAt(glm::vec3 eye, glm::vec3 viewForward, glm::vec3 target, float fullAngle) {
    AimAxes a;
    const glm::vec3 to = target - eye;
    if (glm::dot(to, to) < 1e-12f || glm::dot(viewForward, viewForward) < 1e-12f) return a;
    const glm::vec3 f = glm::normalize(viewForward), t = glm::normalize(to);
    const float yaw = headingError(f, t);
    const float pitchNow = glm::degrees(std::asin(std::clamp(f.y, -1.f, 1.f)));
    const float pitchTo = glm::degrees(std::asin(std::clamp(t.y, -1.f, 1.f)));
    a.x = clamp1(yaw / fullAngle);
    // Pitch is the difference of the two elevations. At a fullAngle of 20, a target 10° higher
    // gives 0.5.
    a.y = clamp1((pitchTo - pitchNow) / fullAngle);
    a.errorDegrees = glm::degrees(std::acos(std::clamp(glm::dot(f, t), -1.f, 1.f)));
    return a;
}

ScreenAim screenAim(const Transform& eye, float fovDegrees, float aspect, glm::vec3 target) {
    ScreenAim a;
    const glm::vec3 d = target - eye.position();
    const float z = glm::dot(d, eye.forward());
    const float x = glm::dot(d, eye.right()), y = glm::dot(d, eye.up());
    const float tanY = std::tan(glm::radians(fovDegrees) * 0.5f), tanX = tanY * aspect;
    if (z <= 1e-3f) {
        // Behind: turn the sight to the side the target is on.
        a.x = x >= 0.f ? 1.f : -1.f;
        a.y = y >= 0.f ? 1.f : -1.f;
        return a;
    }
    // Dividing by depth and the half-view tangent puts the screen edge at 1: with a 90° field of
    // view and aspect 2, a target 5 m right and 10 m ahead gives 0.25.
    a.x = x / z / tanX;
    a.y = y / z / tanY;
    // Tested before clamping, because clamped values would pass for any target in front.
    a.onScreen = std::abs(a.x) <= 1.f && std::abs(a.y) <= 1.f;
    a.x = clamp1(a.x);
    a.y = clamp1(a.y);
    return a;
}

}  // namespace engine::drive
