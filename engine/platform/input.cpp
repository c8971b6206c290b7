/*
 * Collects key and action changes as they arrive and publishes them once per frame. The setters
 * update the current state and latch presses and releases; beginFrame() copies both into the
 * fields that actionDown() and actionUp() read, then clears the latches. A change therefore shows
 * up there only after the next beginFrame().
 */
#include "engine/platform/input.h"

#include "engine/platform/controls.h"

namespace engine {

namespace {
// The position in this table is cast straight to Key, so its order must match the enum: "up" is
// index 2.
constexpr std::string_view kNames[] = {"left", "right", "up",     "down",  "a",     "d",
                                       "w",    "s",     "escape", "space", "return"};
// Same rule for Action: "pause", at index 12, must stay in step with Action::Pause.
constexpr std::string_view kActionNames[] = {"throttle", "brake",  "steer", "handbrake", "fire",
                                             "aimx",     "aimy",   "movex", "movey",     "enter",
                                             "stop",     "camera", "pause"};
}  // namespace

Input::Input() : controls_(std::make_unique<Controls>(*this)) {}
// Defined here because unique_ptr needs the complete Controls type to delete it.
Input::~Input() = default;

std::span<const std::string_view> Input::keyNames() {
    return kNames;
}

std::optional<Key> Input::keyByName(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

void Input::setKey(Key key, bool down) {
    Slot& s = keys_[static_cast<size_t>(key)];
    // A repeated report of the same state latches nothing, so a held key counts as one press.
    if (s.down == down) return;
    s.down = down;
    (down ? s.pressed : s.released) = true;
}

bool Input::setKey(std::string_view name, bool down) {
    auto k = keyByName(name);
    if (!k) return false;
    setKey(*k, down);
    return true;
}

bool Input::getKey(std::string_view name) const {
    auto k = keyByName(name);
    return k && getKey(*k);
}

bool Input::getKeyDown(std::string_view name) const {
    auto k = keyByName(name);
    return k && getKeyDown(*k);
}

bool Input::getKeyUp(std::string_view name) const {
    auto k = keyByName(name);
    return k && getKeyUp(*k);
}

float Input::horizontal() const {
    const bool right = getKey(Key::Right) || getKey(Key::D);
    const bool left = getKey(Key::Left) || getKey(Key::A);
    // Opposite directions cancel: Right with A gives 1 - 1 = 0, while Right with D still gives 1.
    return static_cast<float>(right) - static_cast<float>(left);
}

float Input::vertical() const {
    const bool up = getKey(Key::Up) || getKey(Key::W);
    const bool down = getKey(Key::Down) || getKey(Key::S);
    return static_cast<float>(up) - static_cast<float>(down);
}

std::span<const std::string_view> Input::actionNames() {
    return kActionNames;
}

std::optional<Action> Input::actionByName(std::string_view name) {
    for (size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<Action>(i);
    return std::nullopt;
}

bool Input::isAxis(Action a) {
    switch (a) {
        case Action::Throttle:
        case Action::Brake:
        case Action::Steer:
        case Action::AimX:
        case Action::AimY:
        case Action::MoveX:
        case Action::MoveY:
            return true;
        default:
            return false;
    }
}

bool Input::setAction(Action a, float value) {
    // The axis range test is negated so that NaN, which fails both comparisons, is refused too.
    if (isAxis(a) ? !(value >= -1.f && value <= 1.f) : (value != 0.f && value != 1.f)) return false;
    ActionSlot& s = actions_[static_cast<size_t>(a)];
    // Compares with the old value, so it must run before s.set is overwritten; axes latch no
    // edges.
    if (!isAxis(a) && (s.set != 0.f) != (value != 0.f)) (value != 0.f ? s.pressed : s.released) = true;
    s.set = value;
    return true;
}

bool Input::actionDown(Action a) const {
    return actions_[static_cast<size_t>(a)].wentDown;
}

bool Input::actionUp(Action a) const {
    return actions_[static_cast<size_t>(a)].wentUp;
}

void Input::beginFrame() {
    for (Slot& s : keys_) {
        s.held = s.down;
        s.wentDown = s.pressed;
        s.wentUp = s.released;
        // A tap that starts and ends between two frames has set both latches, so it still reports
        // down and up for one frame.
        s.pressed = s.released = false;
    }
    for (ActionSlot& s : actions_) {
        // The set value is kept, so an action holds until it is written again.
        s.now = s.set;
        s.wentDown = s.pressed;
        s.wentUp = s.released;
        s.pressed = s.released = false;
    }
}

}  // namespace engine
