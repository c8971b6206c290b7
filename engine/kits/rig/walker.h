#pragma once
// The rig on foot seen from behind: a figure the player walks across the ground, and the camera that
// follows him.
//
// Walker, on the walking object, once per frame (its update, in game time; nothing moves at time scale 0)
// while enabled and only while `figure` is active in the hierarchy (the game shows the figure while the
// player is on foot, and hides it while he drives or an inspection holds him):
//   - walking: the move action (movex, movey: WASD and the arrows, a left stick) and the touch joystick of
//     a MobileTouchInput on the same object, added and clamped to -1..1, move the object across the
//     ground along the heading of `view` (the camera the player looks through; empty: the object's own
//     axes): movey forward, movex to the right. The speed goes with the tilt, `speed` m/s at full tilt
//     (a light push walks, a full one jogs).
//   - facing: `figure` turns about the world's up axis towards where it walks, `turnSpeed` degrees a
//     second.
//   - walls: the capsule (`radius`, `height`, its middle at the object's position) stops where its middle
//     sphere would touch a solid collider, and slides along it with what is left of the move; triggers
//     and the walker's own colliders never stop it. So kerbs and steps lower than height/2 − radius are
//     stepped over, and cars, trucks and walls are not walked through.
//   - gravity: the capsule falls at up to 9.81 m/s² onto the first solid collider below its middle and
//     stands there (it steps up onto what is under its middle). With nothing solid within `groundProbe`
//     metres below, it keeps its height.
// `moving` tells whether it moved in the last frame it walked.
//
// WalkerCamera, on its own camera object: the third-person view of a Walker. Its Camera is live from the
// frame `figure` shows until `drivingView` shows again (so the view stays on the spot while an
// inspection hides the figure, and is never taken away before the driving camera is back). When it goes
// live it looks the way `drivingView` looked (or the walker's own heading, without one). While live, every
// frame of game time: the aim action (aimx: a right stick, the mouse) turns its heading `lookSpeed`
// degrees a second; it stands `distance` behind and `height` above `walker` along that heading, looking
// at a point `lookAbove` above the walker.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

class Walker : public Behaviour {
public:
    GameObject figure;  // shown while the player walks; turns to face where he walks
    GameObject view;    // the camera whose heading the stick is read along
    float speed = 4.f;  // m/s at full tilt
    float turnSpeed = 540.f;
    float radius = 0.35f;
    float height = 1.8f;
    float groundProbe = 50.f;

    float fallSpeed = 0.f;  // metres a second, downwards
    bool grounded = false;
    bool moving = false;

    void update() override;

    static void describe(Describe<Walker>& d);

private:
    void walk(float dt);
    void fall(float dt);
    // How far along `dir` the middle may go, up to `distance`, before it would touch something solid.
    float freeDistance(glm::vec3 from, glm::vec3 dir, float distance) const;
};

class WalkerCamera : public Behaviour {
public:
    GameObject walker;
    GameObject figure;
    GameObject drivingView;
    float distance = 5.f;
    float height = 2.6f;
    float lookAbove = 1.f;
    float lookSpeed = 120.f;

    float heading = 0.f;  // degrees about the world's up axis, 0 along +z
    bool live = false;

    void start() override;
    void update() override;

    static void describe(Describe<WalkerCamera>& d);

private:
    void place();
    void setLive(bool on);
};

}  // namespace engine
