#pragma once
// Keyboard keys, by name, as the game reads them. The host (a window, a scenario) reports changes with
// setKey at any time; beginFrame(), the first step of every frame, takes a snapshot that every
// behaviour sees for the whole frame:
//   getKey      the key is held;
//   getKeyDown  it went down since the previous frame's snapshot;
//   getKeyUp    it went up since then.
// A key pressed and released between two frames reports both getKeyDown and getKeyUp in the next frame.
//
// Actions are what the controls layer hands the game and the kits, whatever device produced them:
// axes (throttle, brake, steer, aimx, aimy, movex, movey) from -1 to 1, and buttons (handbrake, fire,
// enter, stop, camera, pause) that are 0 or 1. The host sets them with setAction; a value holds until it
// is set again. They are snapshot by beginFrame() like the keys: action() reads the value of this frame,
// actionDown() / actionUp() tell a button that went down / up since the previous frame.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

class Controls;

enum class Key { Left, Right, Up, Down, A, D, W, S, Escape, Space, Return };

enum class Action {
    Throttle,
    Brake,
    Steer,
    Handbrake,
    Fire,
    AimX,
    AimY,
    MoveX,
    MoveY,
    Enter,
    Stop,
    Camera,
    Pause
};

class Input {
public:
    Input();
    ~Input();

    // The names the game uses: "left", "right", "up", "down", "a", "d", "w", "s", "escape", "space",
    // "return". Names are lowercase and exact.
    static std::span<const std::string_view> keyNames();
    static std::optional<Key> keyByName(std::string_view name);

    void setKey(Key key, bool down);
    // False (and nothing changes) for an unknown name; the caller reports it.
    bool setKey(std::string_view name, bool down);

    // Unknown names read as a key never pressed.
    bool getKey(Key key) const { return slot(key).held; }
    bool getKeyDown(Key key) const { return slot(key).wentDown; }
    bool getKeyUp(Key key) const { return slot(key).wentUp; }
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;

    // -1, 0 or 1: right/"d" minus left/"a"; up/"w" minus down/"s" (the arrows and WASD).
    float horizontal() const;
    float vertical() const;

    // The action names: "throttle", "brake", "steer", "handbrake", "fire", "aimx", "aimy", "movex",
    // "movey", "enter", "stop", "camera", "pause". Lowercase and exact.
    static std::span<const std::string_view> actionNames();
    static std::optional<Action> actionByName(std::string_view name);
    static bool isAxis(Action a);

    // False (and nothing changes) for a value out of range: an axis outside -1..1, a button not 0 or 1.
    bool setAction(Action a, float value);
    float action(Action a) const { return actions_[static_cast<size_t>(a)].now; }
    bool actionDown(Action a) const;  // buttons: went from 0 to 1 since the previous frame
    bool actionUp(Action a) const;    // buttons: went from 1 to 0 since the previous frame

    void beginFrame();  // step 0 of the frame: edges of keys pressed since the last frame

    // The controls layer that turns devices into these actions (controls.h): one per input.
    Controls& controls() { return *controls_; }

private:
    struct Slot {
        bool down = false;                                    // as last reported by the host
        bool pressed = false, released = false;               // reported since the last snapshot
        bool held = false, wentDown = false, wentUp = false;  // the snapshot
    };
    static constexpr size_t kKeys = static_cast<size_t>(Key::Return) + 1;
    const Slot& slot(Key k) const { return keys_[static_cast<size_t>(k)]; }

    std::array<Slot, kKeys> keys_{};

    struct ActionSlot {
        float set = 0.f;                         // as last set by the host
        bool pressed = false, released = false;  // button edges since the last snapshot
        float now = 0.f;                         // the snapshot
        bool wentDown = false, wentUp = false;
    };
    static constexpr size_t kActions = static_cast<size_t>(Action::Pause) + 1;
    std::array<ActionSlot, kActions> actions_{};
    std::unique_ptr<Controls> controls_;
};

}  // namespace engine
