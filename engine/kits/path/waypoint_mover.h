#pragma once
// The waypoint path kit: moves its object through a list of waypoint objects at a constant speed, in
// scaled time (a time scale of 0 holds it). A mover whose object is a physics body (it has a Rigidbody:
// traffic that the player can hit) moves it in every physics step, before the step (a step hook,
// physics.h), so that what it pushes meets it step by step and the run is the same at any frame rate;
// a mover on anything else moves its object once per frame, after tweens.
//
// The object heads for each waypoint's world position in turn and turns to face where it is going (yaw
// only). Over the ground: where a collider lies under it (on a layer its own layer meets, not its own,
// triggers left out, within 1 m above and 3 m below its clearance), it moves level towards the waypoint
// and keeps the height above that ground it had where it first found ground; elsewhere it follows the
// waypoints' heights. After the last waypoint it stops there, or starts again from the first one when `loop`
// is set. While `paused` is set, the component is disabled or its object is inactive in the hierarchy, the
// object stands still where it is; clearing `paused` goes on towards the same waypoint.
//
// Keeping its distance (`gap` metres, 0: none): before each move it looks ahead along its heading from
// the front of its box collider (or its position), at the box's middle height, for `gap` metres against
// the layers it meets (its own too, where its layer meets itself), and waits while the first thing there
// is a vehicle: an object moved by a Rigidbody or by another WaypointMover. A stopped car or truck thus
// holds up the one behind it until it moves on; walls and the ground do not stop it (the path is its way).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class WaypointMover final : public Component {
public:
    std::vector<GameObject> waypoints;
    float speed = 5.f;  // scene units per second
    bool loop = false;
    bool paused = false;
    float gap = 0.f;  // metres kept free ahead (see above)

    // Waiting behind a vehicle at its last move.
    bool waiting() const { return waiting_; }

    // The waypoint the object is heading for, or waypoints.size() once the path is done.
    int next() const { return static_cast<int>(next_); }

    void awake() override;
    void onDestroy() override;
    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<WaypointMover>& d) {
        d.ref("waypoints", &WaypointMover::waypoints, 1)
            .field("speed", &WaypointMover::speed)
            .field("loop", &WaypointMover::loop)
            .field("paused", &WaypointMover::paused)
            .field("gap", &WaypointMover::gap)
            .prop("next", &WaypointMover::next)
            .prop("waiting", &WaypointMover::waiting);
    }

private:
    void advance(float seconds);
    void advanceAlong(float metres);
    void keepOverGround();
    bool blockedAhead() const;
    bool isBody() const;

    size_t next_ = 0;
    size_t hook_ = 0;
    float clearance_ = -1.f;  // height over the ground, once measured
    bool grounded_ = false;   // ground was under it after the last move
    bool measured_ = false;   // the first look for ground was made
    bool waiting_ = false;
};

}  // namespace engine
