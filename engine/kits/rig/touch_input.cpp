/*
 * Turns the frame's touches into held control values. Each update passes every touch through
 * handTouch(), where the phase decides whether a finger takes, moves or releases a control, and
 * the finger ids kept between frames say whose it is.
 */
#include "engine/kits/rig/touch_input.h"

#include <algorithm>

#include "engine/runtime/world.h"

namespace engine {

namespace {
constexpr float kJoystickReach = 0.25f;  // screens from where the touch began to full tilt
}

TouchScreen& TouchScreen::of(World& world) {
    return world.runLocal<TouchScreen>();
}

void MobileTouchInput::update() {
    // Only the look values start afresh each frame, as they sum movement; the joystick and fire
    // keep theirs until their finger lifts.
    lookX = lookY = 0.f;
    records = 0;
    touchPass(TouchScreen::of(world()).touches);
}

void MobileTouchInput::touchPass(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) handTouch(TouchRecord{t.fingerId, t.position, t.delta}, t.phase);
}

void MobileTouchInput::handTouch(const TouchRecord& r, TouchPhase phase) {
    ++records;
    switch (phase) {
        case TouchPhase::Began:
            // Tested before the halves of the screen, since the circle lies inside one of them and
            // would otherwise never be reached.
            if (glm::distance(r.position, glm::vec2(firePosition)) <= fireRadius) {
                fireFinger_ = r.fingerId;
                fire = true;
            } else if (r.position.x < 0.5f) {
                moveFinger_ = r.fingerId;
                moveOrigin_ = r.position;
            } else {
                lookFinger_ = r.fingerId;
            }
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (r.fingerId == moveFinger_) {
                // From x 0.2 to 0.3 is 0.1 / 0.25, a tilt of 0.4.
                const glm::vec2 tilt = (r.position - moveOrigin_) / kJoystickReach;
                moveX = std::clamp(tilt.x, -1.f, 1.f);
                moveY = std::clamp(tilt.y, -1.f, 1.f);
            }
            if (r.fingerId == lookFinger_) {
                lookX += r.delta.x;
                lookY += r.delta.y;
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // A finger whose control was since taken by a newer touch no longer matches, so its
            // end changes nothing.
            if (r.fingerId == moveFinger_) {
                moveFinger_ = kFree;
                moveX = moveY = 0.f;
            }
            if (r.fingerId == lookFinger_) lookFinger_ = kFree;
            if (r.fingerId == fireFinger_) {
                fireFinger_ = kFree;
                fire = false;
            }
            break;
    }
}

}  // namespace engine
