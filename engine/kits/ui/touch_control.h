#pragma once
// The on-screen controls a finger holds, and how the interface follows the device in use
// (engine/platform/controls.h):
//
//   TouchControl  a pedal, an arrow or a steering wheel: while a finger holds it, it drives an action
//                 of the controls layer (`value`; a wheel: how far the finger has turned it about its
//                 middle, ±maxAngle degrees being full lock); letting go gives the action back.
//   TouchOnly     its object and everything under it are drawn, and take touches, only while touch is
//                 the device in use: the screen's driving controls hide while the keyboard or a game
//                 controller drives. With `driving`, also only while the player drives a car (an
//                 enabled VehicleController, active in the hierarchy, that the controls drive: not while
//                 the officer is on foot or at a gun). With `steering` "wheel" or "buttons" also only while
//                 the player's vehicle rig (the first enabled VehicleController active in the hierarchy:
//                 the game keeps the chosen steering mode there) steers that way (useSteeringWheel; no
//                 vehicle counts as buttons).
//   ActionButton  the Button on its object is pressed when its action goes down (a key, a controller
//                 button, a scenario's `input`), as a tap would, while the button could be tapped; at most
//                 one button per action in a frame, the first in creation order, so the button that a
//                 press reveals (pause → resume) waits for the next press. With `focusLost` the button is
//                 also pressed when the window loses focus (the pause button: the level pauses through
//                 its own path).
//
// TouchRouter carries fingers and the mouse from a window (or a test) to what is under them: a tap on a
// Button, Toggle or Slider acts as `tapAt` (interface_layout.h) makes it act — the path of the scenario
// commands `press`, `toggle` and `slider` — a slider held since the press follows the finger, and a
// TouchControl is held until the finger lifts. A finger that lands on no control (and no picture that
// blocks touches) is the rig's: it goes on the run's TouchScreen (touch_input.h) — the on-foot
// joystick, look pad and fire button — from its Began to its Ended; endFrame(), after every frame, turns
// this frame's touches into the next frame's (Ended ones gone, the others Stationary until they move).
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/kits/ui/interface_layout.h"

namespace engine {

class World;

class TouchControl : public Component {
public:
    std::string action;  // an action name of the input ("throttle", "steer", ...)
    float value = 1.f;   // what holding it sets (a wheel: at full lock to the right)
    bool wheel = false;
    float maxAngle = 120.f;  // degrees of a wheel's turn for full lock

    // Read-only state: held by a finger, and what it sets now.
    bool held = false;
    float current = 0.f;

    static void describe(Describe<TouchControl>& d);
};

class TouchOnly : public Component {
public:
    std::string steering;  // "", "wheel" or "buttons"
    bool driving = false;
    bool hidden = false;  // this frame: touch is not the device in use, or the steering is the other one

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<TouchOnly>& d);
};

class ActionButton : public Component {
public:
    std::string action;  // an action name; empty: only `focusLost`
    bool focusLost = false;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;
    // True when the button on this object could be tapped now: enabled, on an object active in the
    // hierarchy, its picture shown, every canvas above it enabled, nothing TouchOnly hiding it, and no
    // picture in front of it where it is drawn (laid out on a 1280×720 screen).
    bool reachable() const;

    static void describe(Describe<ActionButton>& d);
};

// The window lost focus: everything the devices held is let go, and every reachable ActionButton marked
// `focusLost` is pressed (each one, after it acted, is passed to `pressed` when given: a recording
// writes it down). Returns how many were pressed.
int loseFocus(World& world, const std::function<void(Component&)>& pressed = {});

class TouchRouter {
public:
    static constexpr int kMouse = -1;  // the mouse's finger id

    // A finger (or the mouse) went down / moved / lifted at a point in pixels of the drawable. down and
    // move return the button, toggle or slider they acted on (a recording notes it), else nullptr.
    Component* down(World& world, const InterfaceLayout& layout, int finger, glm::vec2 point);
    Component* move(World& world, const InterfaceLayout& layout, int finger, glm::vec2 point);
    void up(World& world, int finger);
    // Every finger lifted (focus lost).
    void clear(World& world);
    // After each frame: see above.
    void endFrame(World& world);
    // A new run: the fingers' controls belonged to the old one.
    void forget() {
        held_.clear();
        free_.clear();
    }

private:
    struct Held {
        SlotId control;
        glm::vec2 centre{0.f};
        float startAngle = 0.f;
    };
    std::map<int, Held> held_;
    std::map<int, glm::vec2> free_;  // fingers on the TouchScreen, at their last position (0..1, y up)
};

}  // namespace engine
