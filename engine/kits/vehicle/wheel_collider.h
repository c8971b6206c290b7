#pragma once
// WheelCollider: one wheel of a raycast vehicle (vehicle.h), on a child object of the vehicle's body at
// the point where the suspension is mounted.
//
// The wheel hangs below its mount along the vehicle's down axis: its centre up to `suspensionDistance`
// below at full extension. Each physics step the vehicle casts a ray from the mount straight down the
// vehicle's down axis, `suspensionDistance + radius` long; where it meets the ground the wheel touches
// and the spring is compressed by what the ray is short of its full length. The spring pushes with
// stiffness × compression plus damping × compression speed (never pulls), and the tyre grips the ground
// with up to grip × that push, shared between driving, braking and cornering.
//
// A wheel with a bad size (badField) turns no force; `patrol check` names it.
//
// The first child of the wheel's object, when there is one, is its mesh: the vehicle puts it where the
// wheel's centre is, turns it by the steering angle and spins it with the wheel.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class WheelCollider final : public Component {
public:
    float radius = 0.35f;             // m
    float suspensionDistance = 0.3f;  // m of travel below the mount: the spring's rest length
    float stiffness = 35000.f;        // N per m of compression
    float damping = 4000.f;           // N per m/s of compression speed
    float grip = 1.2f;                // friction coefficient of the tyre on the ground
    bool steers = false;              // turned by the steering
    bool drives = false;              // the engine's force goes through it
    bool handbrake = false;           // locked by the handbrake

    // What the last physics step found (read-only).
    bool isGrounded() const { return grounded_; }
    float compression() const { return compression_; }  // m, 0 at full extension
    float steerAngle() const { return steerAngle_; }    // degrees, positive to the right
    float rpm() const { return rpm_; }                  // turns a minute, negative backwards
    float suspensionForce() const { return force_; }    // N

    // Whether the sizes make a wheel (radius above 0, travel and spring rates not negative, all finite),
    // and if not which field is wrong.
    const char* badField() const;
    static ValueProblems problems(const WheelCollider& w);

    static void describe(Describe<WheelCollider>& d);

private:
    friend class VehicleController;
    bool grounded_ = false;
    float compression_ = 0.f;
    float steerAngle_ = 0.f;
    float rpm_ = 0.f;
    float force_ = 0.f;
    float spin_ = 0.f;  // degrees the mesh has turned about the axle
};

}  // namespace engine
