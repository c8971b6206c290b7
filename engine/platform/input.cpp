#include "engine/platform/input.h"

namespace engine {

namespace {
constexpr std::string_view kNames[] = {"left", "right", "up",     "down",  "a",     "d",
                                       "w",    "s",     "escape", "space", "return"};
}  // namespace

Input::Input() = default;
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
    return static_cast<float>(right) - static_cast<float>(left);
}

float Input::vertical() const {
    const bool up = getKey(Key::Up) || getKey(Key::W);
    const bool down = getKey(Key::Down) || getKey(Key::S);
    return static_cast<float>(up) - static_cast<float>(down);
}

void Input::beginFrame() {
    for (Slot& s : keys_) {
        s.held = s.down;
        s.wentDown = s.pressed;
        s.wentUp = s.released;
        s.pressed = s.released = false;
    }
}

}  // namespace engine
