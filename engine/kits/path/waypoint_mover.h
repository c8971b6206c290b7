#pragma once
// Stand-in for the waypoint path mover kit: moves its object along an authored path at a constant speed
// and can be paused there.
//
// The path is the world positions of the `waypoints` objects, read afresh every frame (waypoints that are
// gone are skipped). Once per frame, after tweens, in scaled time, the object moves towards the waypoint
// `current` by speed × delta and turns to face along its way (yaw only); on reaching it, it heads for the
// next one, carrying the rest of the frame's distance over. After the last waypoint it heads for the first
// again when `loop` is set, and otherwise stays at the last. Nothing moves while the mover is paused,
// disabled or its object inactive in the hierarchy.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class WaypointMover final : public Component {
public:
    std::vector<GameObject> waypoints;
    float speed = 8.f;  // units per second of scaled time
    bool loop = true;
    int current = 0;    // index of the waypoint the object heads for

    // Holds the object where it stands for `seconds` of scaled time, or until resume() when `seconds` is
    // 0 or less. A pause asked for while paused replaces the one running.
    void pause(float seconds = 0.f);
    void resume();
    bool paused() const { return paused_; }

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<WaypointMover>& d);

private:
    bool paused_ = false;
    float pauseLeft_ = 0.f;  // seconds of the timed pause still to go; <= 0: no time limit
};

}  // namespace engine
