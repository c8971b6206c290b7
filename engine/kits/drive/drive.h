#pragma once
// The drive kit: driving a vehicle and aiming a view the way a player does it, through the controls
// layer's actions only. It reads what a player sees (where the vehicle is, which way it points, how fast
// the dashboard says it goes) and writes throttle, brake, steer and handbrake, or aimx / aimy; it never
// touches a body, a transform or a behaviour. Tools that play the game by themselves (a bot, a demo
// driver) are built on it; it knows nothing of any game.
//
//   engine::drive::RouteDriver driver({{10, 0, 40}, {30, 0, 90}}, {.cruise = 14.f});
//   every frame:  driver.step(engine::drive::poseOf(car), dt).applyTo(world.input());
//
// RouteDriver, one step (the frame's delta in seconds, real or game time alike):
//   1. the points already reached are passed: a point counts as reached when the vehicle is within
//      `reach` metres of it on the ground plane, or has gone past it along the leg to the next point;
//   2. steering: pure pursuit on the ground plane (y is ignored) towards the point `lookahead` metres
//      ahead along the remaining legs; the angle to it over `maxSteerAngle` is the steer, -1..1;
//   3. speed: `cruise` on a straight, down towards `corner` as the heading error grows to 90°, and
//      down to what stops the vehicle at the last point when `stopAtEnd` (a braking distance of
//      v² / 2·`decel`); the throttle and brake follow the difference in proportion;
//   4. unsticking: a vehicle that is meant to move but has crept under 1 m/s for `stuckTime` seconds
//      backs up for `backUpTime` seconds with the steering turned the other way, then drives on turned
//      to the side its nose now points to for `detourTime` seconds before it pursues the route again.
// Once the last point is reached the driver brakes to a stop (or rolls on, without `stopAtEnd`) and
// arrived() is true.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Input;
}

namespace engine::drive {

// What a player can tell of a vehicle: where it is, which way it points, how fast it goes.
struct Pose {
    glm::vec3 position{0.f};
    glm::vec3 forward{0.f, 0.f, 1.f};
    float speed = 0.f;  // m/s along forward, negative backwards
};

// The pose of a vehicle object: its world transform, and the speed its VehicleController shows (the
// dashboard's, in km/h, read as m/s); 0 without a controller.
Pose poseOf(GameObject vehicle);

// The driving actions of one frame.
struct Controls {
    float throttle = 0.f;  // -1..1
    float brake = 0.f;     // 0..1
    float steer = 0.f;     // -1..1, positive to the right
    bool handbrake = false;

    // Sets throttle, brake, steer and handbrake on the controls layer.
    void applyTo(Input& input) const;
};

// All four driving actions let go.
void release(Input& input);

struct RouteOptions {
    float cruise = 25.f;         // m/s on a straight
    float corner = 5.f;          // m/s when the target is 90° or more off the heading
    float reach = 4.f;           // metres: a point within this is reached
    float lookahead = 7.f;       // metres of pursuit ahead of the vehicle
    float maxSteerAngle = 35.f;  // degrees of heading error that is full lock
    bool stopAtEnd = true;       // brake to a stop at the last point
    float decel = 4.f;           // m/s² the braking plan counts on
    float stuckTime = 1.5f;      // seconds under 1 m/s before backing up
    float backUpTime = 1.2f;     // seconds of backing up
    float detourTime = 1.5f;     // seconds of driving on turned aside after backing up
};

class RouteDriver {
public:
    RouteDriver() = default;
    RouteDriver(std::vector<glm::vec3> points, RouteOptions options = {});

    Controls step(const Pose& pose, float dt);

    bool arrived() const { return next_ >= points_.size(); }
    size_t nextPoint() const { return next_; }  // index of the point driven at (size() once arrived)
    const std::vector<glm::vec3>& points() const { return points_; }
    const RouteOptions& options() const { return options_; }
    // Metres left along the route from `from` (to the next point, then leg by leg).
    float remaining(glm::vec3 from) const;

private:
    glm::vec2 pursuitPoint(glm::vec2 at) const;

    std::vector<glm::vec3> points_;
    RouteOptions options_;
    size_t next_ = 0;
    float slow_ = 0.f;     // seconds crept while meant to move
    float backing_ = 0.f;  // seconds of backing up left
    float backSteer_ = 0.f;
    float detour_ = 0.f;  // seconds of the detour left
};

// The signed angle in degrees from `forward` to `toward` on the ground plane, positive to the right
// (clockwise seen from above, with +z forward and +x right).
float headingError(glm::vec3 forward, glm::vec3 toward);

// Aiming a view (a rig's camera, a turret's sight): the aimx / aimy axis values, -1..1, that turn a view
// looking along `viewForward` towards `target` seen from `eye`. Each axis is the angle to go over
// `fullAngle` degrees (full deflection beyond it): x turns right for a positive value, y tips up.
struct AimAxes {
    float x = 0.f, y = 0.f;
    float errorDegrees = 0.f;  // the whole angle between the view and the target
};
AimAxes aimAt(glm::vec3 eye, glm::vec3 viewForward, glm::vec3 target, float fullAngle = 20.f);

// Aiming a sight that shoots through a point of its screen (a crosshair over a steady view): the point,
// -1..1 across the view of a camera at `eye` (its world pose) with a vertical field of view of
// `fovDegrees` and the screen's width over height `aspect`, where `target` shows. A target
// behind the camera or off the screen gives the nearest edge, and
// onScreen false.
struct ScreenAim {
    float x = 0.f, y = 0.f;
    bool onScreen = false;
};
ScreenAim screenAim(const Transform& eye, float fovDegrees, float aspect, glm::vec3 target);

}  // namespace engine::drive
