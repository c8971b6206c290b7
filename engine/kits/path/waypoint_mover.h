#pragma once
// The waypoint path kit: moves its object through a list of waypoint objects at a constant speed, in
// scaled time (a time scale of 0 holds it). A mover whose object is a physics body (it has a Rigidbody:
// traffic that the player can hit) moves it in every physics step, before the step (a step hook,
// physics.h), so that what it pushes meets it step by step and the run is the same at any frame rate;
// a mover on anything else moves its object once per frame, after tweens.
//
// The object heads for each waypoint's world position in turn and turns to face where it is going (yaw
// only). After the last waypoint it stops there, or starts again from the first one when `loop` is set.
// While `paused` is set, the component is disabled or its object is inactive in the hierarchy, the object
// stands still where it is; clearing `paused` goes on towards the same waypoint.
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
            .prop("next", &WaypointMover::next);
    }

private:
    void advance(float seconds);
    bool isBody() const;

    size_t next_ = 0;
    size_t hook_ = 0;
};

}  // namespace engine
