#pragma once
// The rig on foot: walking and looking, with gravity and the world's colliders in the way.
//
// Once per frame (its update, in game time; nothing moves at time scale 0) while enabled and active, and
// only while the rig stands free and is the view being played (a root object whose head camera is
// enabled; a rig seated on a vehicle aims with its crosshair over a steady view, and one put aside with
// its camera off stays as it is):
//   - looking: the controls layer's aim action (aimx, aimy: a right stick, the mouse) turns the rig about
//     the world's up axis and tips `head` (the rig's camera) up and down, `lookSpeed` degrees a second
//     at full deflection; a drag on the rig's touch look pad turns it `touchLookSpeed` degrees per
//     screen. The head's pitch stays within ±`maxPitch`.
//   - walking: the move action (movex, movey: WASD, a left stick) and the touch joystick, added and clamped
//   to -1..1,
//     move it across the ground along its own right and forward axes at up to `walkSpeed` metres a
//     second. The capsule (`radius`, `height`, its middle at the object's position) stops where its
//     middle sphere would touch a solid collider; triggers and the rig's own colliders never stop it.
//   - gravity: the capsule falls at up to 9.81 m/s² onto the first solid collider below it and stands
//     there. With nothing solid within `groundProbe` metres below, the rig keeps its height (it does not
//     fall forever through an unbuilt part of the world).
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

class FirstPersonMotor : public Behaviour {
public:
    GameObject head;  // the camera the rig looks through
    float walkSpeed = 3.f;
    float lookSpeed = 120.f;
    float touchLookSpeed = 180.f;
    float maxPitch = 80.f;
    float radius = 0.4f;
    float height = 1.8f;
    float groundProbe = 50.f;

    float pitch = 0.f;      // degrees, positive up
    float fallSpeed = 0.f;  // metres a second, downwards
    bool grounded = false;

    void update() override;
    bool standsFree() const;

    static void describe(Describe<FirstPersonMotor>& d);

private:
    void look(float dt);
    void walk(float dt);
    void fall(float dt);
};

}  // namespace engine
