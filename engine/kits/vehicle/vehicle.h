#pragma once
// The vehicle kit: the raycast vehicle controller, its follow camera and the camera rig's configuration.
// The game switches them on and off, sets the steering mode and the sound levels, and reads the speed;
// driving itself is the kit's.
//
// VehicleController drives the Rigidbody on its object on the wheels (WheelCollider, wheel_collider.h)
// of its children, through forces applied in every physics step (a step hook, physics.h), in this order:
//   1. the controls: while the controller is enabled and is the player's car, the controls layer's throttle
//      (-1..1), brake (0..1), steer (-1..1) and handbrake (0 or 1); otherwise full brake and nothing else.
//      The player's car is the target of a FollowCamera that is active in the hierarchy, with its Camera
//      on: the player drives the car he is shown, handing the driving camera to another car hands him
//      that car, and switching the driving view off (the officer at a gun) leaves him none. With no
//      FollowCamera in the world at all (tools, tests) every enabled controller is the player's car;
//      A positive throttle drives forward; a negative one brakes a car that rolls forward and, once it
//      is slower than 1 km/h, drives it backwards (reverse) up to reverseSpeed; in reverse a positive
//      throttle brakes until the car stands, then drives forward again;
//   2. the steering angle of the steering wheels: steer × maxSteerAngle at a standstill, narrowing
//      linearly to steer × highSpeedSteerAngle at topSpeed;
//   3. each wheel casts its ray (wheel_collider.h) against every layer that the vehicle's own layer
//      collides with, except that layer itself, triggers left out: keep a vehicle on a layer of its own;
//   4. the spring of each touching wheel pushes the body up along its own up axis at the contact point;
//      anti-roll: for each axle (a left and a right wheel at the same distance along the body), the
//      difference of their compressions × antiRoll pushes the more compressed side up and the other down;
//   5. the tyres, at the contact points: the engine's force (throttle × the torque curve at the current
//      speed ÷ wheel radius, shared by the driving wheels; none past topSpeed, or reverseSpeed backwards)
//      along the wheel's heading; the brakes (brake × brakeTorque ÷ radius on each wheel, handbrake ×
//      handbrakeTorque on the handbrake wheels) and rolling resistance against the wheel's rolling, never
//      more than stops it; sideways, what cancels the wheel's sliding (a locked wheel keeps half of it).
//      Both also meet what the spring (leaning with the body) and gravity push the wheel's share of the
//      car with along the ground. A car that stands (slower than 1 km/h) with no engine force rests: its
//      tyres hold it with all their grip and take out half of its slip each step, so it stays where it
//      stood. The whole tyre force is held within grip × the spring's push.
// Nothing is applied while the body is kinematic or disabled (the game parks a vehicle by making its body
// kinematic) or the object is inactive; the controller's speed then reads 0 and may be written (the
// scenario language's `set`), and holds the written value until the vehicle drives again.
//
// `speed` is the body's velocity along its forward axis in km/h (negative in reverse), 0 below 0.1 km/h:
// a car at rest on its springs creeps by less than that. It is read before each step and after the
// frame's steps.
//
// Sound: the engine source is the AudioSource on the vehicle's object when its clip is engineClip, else a
// child "EngineSound" the controller adds (looping, spatial, playing). Every frame its pitch and volume go
// between the min and max engine levels by speed (engine_hum.h), silent while engineSound is off. A
// collision whose relative speed is at least 1 m/s plays crashClip once on a child "CrashSound" at
// maxCrashVolume × impact speed ÷ crashSpeed (full volume from crashSpeed on).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

class Rigidbody;
class WheelCollider;

class VehicleController final : public Behaviour {
public:
    bool useSteeringWheel = false;  // on-screen steering wheel instead of left/right buttons
    bool engineSound = true;
    // Sound levels of the vehicle's own audio: volumes 0..1, pitches as playback-rate factors.
    float maxBrakeVolume = 1.f;
    float maxCrashVolume = 1.f;
    float maxEngineVolume = 1.f;
    float minEngineVolume = 0.3f;
    float maxEnginePitch = 1.8f;
    float minEnginePitch = 0.8f;
    float speed = 0.f;  // km/h along the body's forward axis, as the dashboard shows it

    // Tuning (the vehicle's prefab sets it).
    float topSpeed = 120.f;     // km/h forward
    float reverseSpeed = 30.f;  // km/h backwards
    // N·m at the wheels, all driving wheels together, at speeds evenly spaced from 0 to topSpeed.
    std::vector<float> torqueCurve{2600.f, 2600.f, 2200.f, 1600.f, 1000.f};
    float brakeTorque = 1500.f;        // N·m on each wheel at full brake
    float handbrakeTorque = 3000.f;    // N·m on each handbrake wheel
    float maxSteerAngle = 35.f;        // degrees at a standstill
    float highSpeedSteerAngle = 10.f;  // degrees at topSpeed
    float antiRoll = 8000.f;           // N per m of compression difference across an axle
    float rollingResistance = 0.015f;  // fraction of each wheel's load that holds its rolling back
    std::string engineClip = "engine_hum";
    std::string crashClip = "crash";
    float crashSpeed = 15.f;  // m/s of impact that plays the crash sound at full volume

    bool reversing() const { return reversing_; }
    // The controls would drive this car now (see the top of this file; `enabled` aside).
    bool playersCar() const;
    // The torque curve at a speed in km/h (0 past topSpeed).
    float torqueAt(float kmh) const;

    void awake() override;
    void onDestroy() override;
    void onCollisionEnter(const Collision& collision) override;
    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<VehicleController>& d);

private:
    struct Axle {
        WheelCollider* left = nullptr;
        WheelCollider* right = nullptr;
    };
    Rigidbody* drivenBody() const;  // the body while the kit drives it, else null
    void drive(float dt);           // the step hook
    void readSpeed(const Rigidbody& body);
    void poseMeshes(float dt);
    void findWheels();

    size_t hook_ = 0;
    bool reversing_ = false;
    bool parked_ = false;
    float load_ = 0.f;  // the engine's share of its force asked for in the last step (the hum's load)
    std::vector<SlotId> wheels_;  // WheelColliders of the children, in scene order
    GameObject engineAudio_, crashAudio_;
};

// Keeps its camera behind and above its target vehicle (`distance` behind, `height` above, or as the
// target's VehicleCameraConfig frames it), looking at it, every frame of game time: it
// trails the target's heading on the ground and closes on the place behind it with a time constant of
// `lag` seconds, and jumps there at once when the target changes or is more than 40 m from that place (a
// car put somewhere else). It never stands inside a wall or a vehicle: where a solid collider stands
// between the point it looks at and its place, it comes in along that line to 0.3 m short of it
// (Physics::clearAlong; the target's own colliders do not count). It stands still while the game is
// frozen, and while the target is empty or inactive.
class FollowCamera final : public Component {
public:
    float height = 2.5f;
    float distance = 6.f;
    float lag = 0.15f;
    GameObject target;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;
    // The camera's place and rotation for the target where it stands now, and the heading it trails.
    void snap();

    static void describe(Describe<FollowCamera>& d);

private:
    GameObject followed_;
};

// A camera that looks straight down on the car the driving camera `camera` follows, from `height` m above
// it, turned with the car's heading on the ground (the minimap's view).
class OverheadCamera final : public Component {
public:
    GameObject camera;
    float height = 60.f;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<OverheadCamera>& d);
};

// The on-screen controls of one vehicle (the flatbed's gun switch): the Canvas on its object draws, and
// takes taps and key presses, only while the driving camera `camera` follows `vehicle`.
class VehicleControls final : public Component {
public:
    GameObject camera;
    GameObject vehicle;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<VehicleControls>& d);
};

// On any object: every frame it stands `height` above the car that the driving camera `camera` follows
// (the guidance arrow over whichever car the player drives). Its rotation is left as it is.
class AboveDrivenCar final : public Component {
public:
    GameObject camera;
    float height = 4.f;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<AboveDrivenCar>& d);
};

// The dashboard's speed readout: every frame, the speed of the car that the driving camera `camera` follows,
// in whole km/h (forward or in reverse), written into the TextMesh on its own object; nothing while that
// camera's Camera is off.
class Speedometer final : public Component {
public:
    GameObject camera;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<Speedometer>& d);
};

// The vehicle camera rig's configuration. The game reads and switches only its enabled flag. On a
// vehicle, `distance` and `height` (when above 0) frame that vehicle for a FollowCamera in place of the
// camera's own: a bus wants the camera farther back and higher than a car.
class VehicleCameraConfig final : public Component {
public:
    float distance = 0.f;
    float height = 0.f;

    static void describe(Describe<VehicleCameraConfig>& d) {
        d.field("distance", &VehicleCameraConfig::distance).field("height", &VehicleCameraConfig::height);
    }
};

}  // namespace engine
