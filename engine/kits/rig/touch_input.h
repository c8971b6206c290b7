#pragma once
// The rig's mobile touch input: the screen's touches turned into the on-foot controls.
//
// The host (the window's touch events; a test) keeps the touches of this frame on the run's TouchScreen,
// in screen coordinates from (0, 0) at the bottom left to (1, 1) at the top right. Every frame, in its
// update, MobileTouchInput runs the touch pass: each touch becomes a touch record (finger id, position,
// movement since the last frame) handed to the touch controls registered for the touch's phase:
//   - the move joystick, the left half of the screen: a touch that begins there takes the joystick by its
//     finger id; moving that finger sets `moveX` / `moveY` to its offset from where it began, a quarter
//     of the screen being full tilt; its end lets the joystick go back to 0 0;
//   - the look pad, the right half: a touch that begins there takes it; moving that finger turns the view
//     by `lookX` / `lookY` (its movement this frame, in screens);
//   - the fire button, the circle of `fireRadius` around `firePosition`: held while a touch that began in
//     it lasts.
// A record with a finger id already holding a control moves that control, wherever it is on the screen.
// The rig's motor and crosshair read these values besides the controls layer's actions.
//
// A game that changes the pass derives from MobileTouchInput and replaces touchPass(), handing records
// on with handTouch().
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// What a control receives.
struct TouchRecord {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
};

// This frame's touches (per run).
struct TouchScreen {
    std::vector<Touch> touches;
    static TouchScreen& of(class World& world);
};

class MobileTouchInput : public Behaviour {
public:
    glm::vec3 firePosition{0.85f, 0.25f, 0.f};  // x, y on the screen (z unused)
    float fireRadius = 0.08f;

    // The controls' state, as the motor and the weapons read it.
    float moveX = 0.f, moveY = 0.f;
    float lookX = 0.f, lookY = 0.f;  // this frame's turn, in screens
    bool fire = false;
    int records = 0;  // records handed on this frame

    void update() override;

    static void describe(Describe<MobileTouchInput>& d) { describeKit(d); }

protected:
    template <class T>
    static void describeKit(Describe<T>& d) {
        d.template field<glm::vec3>("firePosition", &T::firePosition)
            .template field<float>("fireRadius", &T::fireRadius)
            .template field<float>("moveX", &T::moveX)
            .template field<float>("moveY", &T::moveY)
            .template field<float>("lookX", &T::lookX)
            .template field<float>("lookY", &T::lookY)
            .template field<bool>("fire", &T::fire)
            .template field<int>("records", &T::records);
    }

    // One pass over this frame's touches; see above.
    virtual void touchPass(const std::vector<Touch>& touches);
    // Hands one record to the controls registered for the phase.
    void handTouch(const TouchRecord& record, TouchPhase phase);

private:
    static constexpr int kFree = -1000;  // no finger (-1 is a finger id a game may hand on)
    int moveFinger_ = kFree, lookFinger_ = kFree, fireFinger_ = kFree;
    glm::vec2 moveOrigin_{0.f};
};

}  // namespace engine
