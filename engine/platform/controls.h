#pragma once
// The controls layer: what the player's devices do, turned into the actions of the input (input.h).
// The vehicle, the on-foot rig, the gun and the menus read actions only; this is the one place that
// knows keys, game-controller buttons and sticks, and fingers on the on-screen controls.
//
// Bindings. Every action is driven through named controls ("accelerate", "steer left", ...), each one
// direction of one action: an axis has a control for each sign, a button action one control. A control
// is bound to up to two keyboard keys and one game-controller input (a button, or a stick half or a
// trigger). An action's value is the sum over its controls of sign × how far the control is pushed (1
// for a held key, the stick's travel past a dead zone), plus what fingers on the on-screen controls set
// for it, held within -1..1 (0 or 1 for a button action).
//
// Writing actions. Only a change of what a device does writes an action, and only the actions that
// change are written (Input::setAction). A value written by someone else (a scenario's `input`, a bot,
// a replay) therefore holds until a device drives that same action again.
//
// The device in use: the last one that did something (a key went down, a controller button went down or
// a stick left its dead zone, a finger or the mouse went down) is the device in use. On-screen driving
// controls hide while it is the keyboard or a game controller and come back on touch (TouchOnly,
// engine/kits/ui/touch_control.h). When the last game controller is unplugged while it was in use, the
// device in use goes back to touch and whatever it held is let go.
//
// Rebinding. capture() arms a control: the next key that goes down (for the keyboard) or the next
// controller button or stick pushed past half way (for the game controller) becomes its binding instead
// of acting; Escape cancels a capture instead. A new binding is stored in the stored settings at once
// under "Controls.<control>.key", "Controls.<control>.key2" and "Controls.<control>.pad" (controls'
// names as controlNames() gives them, with blanks taken out: "Controls.steerleft.key"); the values
// are key codes (keyCode(): a character's own code for one-character keys such as 97 for "a", 256 and up
// for the named keys) and controller codes (padCode(), 1 and up), 0 for none. Keys absent from the
// store read as the defaults; resetDefaults() deletes them all.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/input.h"

namespace engine {

class Prefs;

enum class InputDevice { Touch, Keyboard, Gamepad };

std::string_view deviceName(InputDevice d);  // "touch", "keyboard", "gamepad"
std::optional<InputDevice> deviceByName(std::string_view name);

class Controls {
public:
    explicit Controls(Input& input);

    // --- the controls and their bindings ---------------------------------------------------------
    struct Binding {
        std::array<std::string, 2> keys;  // lowercase key names ("up", "w", "left shift"); "" for none
        std::string pad;  // controller input name ("a", "leftx-", "righttrigger"); "" for none
        bool operator==(const Binding&) const = default;
    };
    struct ControlInfo {
        std::string_view name;  // "accelerate", "steer left", ...
        Action action;
        float sign;  // +1 or -1 (button actions: +1)
        Binding defaults;
    };
    static std::span<const ControlInfo> controls();
    static std::optional<size_t> controlByName(std::string_view name);
    // Every key name a binding may hold, and every controller input name.
    static std::span<const std::string_view> keyNames();
    static std::span<const std::string_view> padNames();
    static bool isKey(std::string_view name);
    static bool isPad(std::string_view name);
    // Stored codes (see above); 0 for "" and for unknown names; "" for unknown codes.
    static int keyCode(std::string_view name);
    static std::string keyByCode(int code);
    static int padCode(std::string_view name);
    static std::string padByCode(int code);
    // A short name for the settings page: "Up", "W", "Space", "Left Shift", "RT", "LS left".
    static std::string keyLabel(std::string_view key);
    static std::string padLabel(std::string_view pad);

    // Reads the stored bindings (absent ones are the defaults) and keeps the store for the writes of
    // rebinding. The store must outlive the controls.
    void attach(Prefs& prefs);
    const Binding& binding(size_t control) const { return bindings_[control]; }
    // Rebinds one control and stores it: one key (the second key is cleared) or the controller input.
    // False (nothing changes) for an unknown name; an empty one unbinds.
    bool bindKey(size_t control, std::string_view key);
    bool bindPad(size_t control, std::string_view pad);
    void resetDefaults();

    void capture(size_t control, InputDevice device);  // touch: no capture
    void cancelCapture();
    // The control armed and the device it waits on.
    std::optional<std::pair<size_t, InputDevice>> capturing() const { return capture_; }

    // --- what the devices report ------------------------------------------------------------------
    // A keyboard key by its name; also reported to the input's own keys (Input::setKey) when it is one of
    // theirs. False for a name no binding can hold and that the input does not know either.
    bool key(std::string_view name, bool down);
    // Controller buttons ("a", "start", "dpleft", ...) and axes ("leftx", "lefty", "rightx", "righty" from
    // -1 to 1, "lefttrigger", "righttrigger" from 0 to 1). False for an unknown name.
    bool padButton(std::string_view name, bool down);
    bool padAxis(std::string_view axis, float value);
    void padConnected(int id, std::string name);
    void padDisconnected(int id);
    const std::map<int, std::string>& pads() const { return pads_; }

    // A finger (or the mouse, finger -1) on an on-screen control sets `value` on `action`; release() lets
    // go of what that finger held. touched() marks touch as the device in use (any finger or click).
    void touch(int finger, Action action, float value);
    void release(int finger);
    void touched();
    void releaseAll();  // every key, button and finger let go (the window lost focus)

    InputDevice device() const { return device_; }

    // Called when a device makes a button action go down (not for touches, not for values written by
    // others): the window presses the on-screen button that goes with it (Esc: the topmost cancel
    // button).
    std::function<void(Action)> onButtonDown;

    Input& input() { return input_; }

private:
    float controlValue(size_t control) const;
    void refresh(Action a, bool notify = true);
    void refreshAll();
    void store(size_t control);
    void use(InputDevice d);
    bool captureKey(std::string_view name);
    bool capturePad(std::string_view name);

    Input& input_;
    Prefs* prefs_ = nullptr;
    std::vector<Binding> bindings_;
    std::map<std::string, bool, std::less<>> keysDown_;
    std::map<std::string, float, std::less<>> padValues_;  // buttons 0/1, axis halves 0..1
    std::map<int, std::string> pads_;
    std::map<int, std::pair<Action, float>> fingers_;
    static constexpr size_t kActions = static_cast<size_t>(Action::Pause) + 1;
    std::array<float, kActions> written_{};  // what the controls last wrote
    InputDevice device_ = InputDevice::Touch;
    std::optional<std::pair<size_t, InputDevice>> capture_;
};

}  // namespace engine
