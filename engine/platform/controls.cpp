/*
 * Turns reports from the keyboard, game controllers and fingers into action values written to one
 * Input. Each report updates what is held (keysDown_, padValues_ or fingers_), and refresh() then
 * works out the affected action afresh from all three, writing it only when the result differs
 * from written_. bindings_ runs in step with the kControls table, so one index names a control in
 * both. A key or button press is offered to an armed capture before it counts as held. After
 * attach(), bindings are read from and written to the Prefs store as numeric codes; without it,
 * rebinding lasts only as long as the object.
 */
#include "engine/platform/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/platform/prefs.h"

namespace engine {

namespace {

using B = Controls::Binding;

// Defaults: the arrows and WASD drive and walk, space brakes, E gets in and out, F fires, C changes the
// camera, Escape pauses (and goes back); a game controller drives on its triggers and left stick and aims
// with its right stick.
const Controls::ControlInfo kControls[] = {
    {"accelerate", Action::Throttle, +1, B{{"up", "w"}, "righttrigger"}},
    {"reverse", Action::Throttle, -1, B{{"down", "s"}, "lefttrigger"}},
    {"steer left", Action::Steer, -1, B{{"left", "a"}, "leftx-"}},
    {"steer right", Action::Steer, +1, B{{"right", "d"}, "leftx+"}},
    {"brake", Action::Brake, +1, B{{"space", ""}, "x"}},
    {"handbrake", Action::Handbrake, +1, B{{"space", ""}, "b"}},
    {"walk forward", Action::MoveY, +1, B{{"w", "up"}, "lefty-"}},
    {"walk back", Action::MoveY, -1, B{{"s", "down"}, "lefty+"}},
    {"walk left", Action::MoveX, -1, B{{"a", "left"}, "leftx-"}},
    {"walk right", Action::MoveX, +1, B{{"d", "right"}, "leftx+"}},
    {"aim left", Action::AimX, -1, B{{"j", ""}, "rightx-"}},
    {"aim right", Action::AimX, +1, B{{"l", ""}, "rightx+"}},
    {"aim up", Action::AimY, +1, B{{"i", ""}, "righty-"}},
    {"aim down", Action::AimY, -1, B{{"k", ""}, "righty+"}},
    {"fire", Action::Fire, +1, B{{"f", ""}, "rightshoulder"}},
    {"enter", Action::Enter, +1, B{{"e", ""}, "y"}},
    {"stop", Action::Stop, +1, B{{"q", ""}, "leftshoulder"}},
    {"camera", Action::Camera, +1, B{{"c", ""}, "back"}},
    {"pause", Action::Pause, +1, B{{"escape", ""}, "start"}},
};

// Key names as SDL spells them, lowercased. One-character keys are stored under their own code; the
// named ones under 256 + their place here (append only: the stored settings hold these numbers).
constexpr std::string_view kNamedKeys[] = {
    "up",        "down",       "left",         "right",     "space",      "return",   "escape",    "tab",
    "backspace", "left shift", "right shift",  "left ctrl", "right ctrl", "left alt", "right alt", "insert",
    "delete",    "home",       "end",          "pageup",    "pagedown",   "f1",       "f2",        "f3",
    "f4",        "f5",         "f6",           "f7",        "f8",         "f9",       "f10",       "f12",
    "keypad 0",  "keypad 1",   "keypad 2",     "keypad 3",  "keypad 4",   "keypad 5", "keypad 6",  "keypad 7",
    "keypad 8",  "keypad 9",   "keypad enter", "caps lock"};
// A key here is stored under its own character code, not its position, so this string can be
// reordered or extended anywhere without upsetting stored settings.
constexpr std::string_view kCharKeys = "abcdefghijklmnopqrstuvwxyz0123456789-=[]\\;',./`";

std::vector<std::string_view> allKeys() {
    std::vector<std::string_view> out(std::begin(kNamedKeys), std::end(kNamedKeys));
    for (size_t i = 0; i < kCharKeys.size(); ++i) out.push_back(kCharKeys.substr(i, 1));
    return out;
}

// Controller inputs: SDL_GameController's button names, stick halves and the triggers (stored as 1 + their
// place here; append only).
constexpr std::string_view kPadInputs[] = {"a",
                                           "b",
                                           "x",
                                           "y",
                                           "back",
                                           "guide",
                                           "start",
                                           "leftstick",
                                           "rightstick",
                                           "leftshoulder",
                                           "rightshoulder",
                                           "dpup",
                                           "dpdown",
                                           "dpleft",
                                           "dpright",
                                           "leftx-",
                                           "leftx+",
                                           "lefty-",
                                           "lefty+",
                                           "rightx-",
                                           "rightx+",
                                           "righty-",
                                           "righty+",
                                           "lefttrigger",
                                           "righttrigger"};
// Codes are one higher than the index, so the buttons are codes 1 to 15 and "leftx-" is 16.
// padButton() relies on this boundary: a button appended at the end of the list would lie beyond
// it and be refused.
constexpr size_t kPadButtons = 15;  // the first ones are buttons; the rest come from axes

// Share of the raw travel that is ignored. padAxis() stretches the rest back over 0 to 1: a travel
// of 0.5 becomes (0.5 - 0.25) / 0.75, about 0.33.
constexpr float kDeadZone = 0.25f;
constexpr float kCaptureTravel = 0.5f;

// The key is built from the control's name, not its index, so rows of kControls can move without
// losing stored bindings, while renaming a control leaves its old settings unread.
std::string prefKey(size_t control, std::string_view slot) {
    std::string name;
    for (char c : kControls[control].name)
        if (c != ' ') name += c;
    return "Controls." + name + "." + std::string(slot);
}

std::string capitalised(std::string_view s) {
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

}  // namespace

std::string_view deviceName(InputDevice d) {
    switch (d) {
        case InputDevice::Touch:
            return "touch";
        case InputDevice::Keyboard:
            return "keyboard";
        case InputDevice::Gamepad:
            return "gamepad";
    }
    return "touch";
}

std::optional<InputDevice> deviceByName(std::string_view name) {
    for (InputDevice d : {InputDevice::Touch, InputDevice::Keyboard, InputDevice::Gamepad})
        if (deviceName(d) == name) return d;
    return std::nullopt;
}

// Copies the defaults in table order. Other methods use one index for both bindings_ and
// kControls, so the two must keep the same length and order.
Controls::Controls(Input& input) : input_(input) {
    for (const auto& c : kControls) bindings_.push_back(c.defaults);
}

std::span<const Controls::ControlInfo> Controls::controls() {
    return kControls;
}

std::optional<size_t> Controls::controlByName(std::string_view name) {
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (kControls[i].name == name) return i;
    return std::nullopt;
}

std::span<const std::string_view> Controls::keyNames() {
    static const std::vector<std::string_view> keys = allKeys();
    return keys;
}

std::span<const std::string_view> Controls::padNames() {
    return kPadInputs;
}

bool Controls::isKey(std::string_view name) {
    return keyCode(name) != 0;
}
bool Controls::isPad(std::string_view name) {
    return padCode(name) != 0;
}

// A character's code stays below 256 and named keys start there, so the two ranges can't collide:
// "a" is 97, and "space", fifth in its list, is 256 + 4 = 260. 0 is left free to mean no key,
// which isKey() depends on.
int Controls::keyCode(std::string_view name) {
    if (name.size() == 1 && kCharKeys.find(name[0]) != std::string_view::npos)
        return static_cast<unsigned char>(name[0]);
    for (size_t i = 0; i < std::size(kNamedKeys); ++i)
        if (kNamedKeys[i] == name) return 256 + static_cast<int>(i);
    return 0;
}

// The inverse of keyCode(). The range is checked before the cast to char, since 353 would
// otherwise be cut down to 97 and read as "a".
std::string Controls::keyByCode(int code) {
    if (code > 0 && code < 256 && kCharKeys.find(static_cast<char>(code)) != std::string_view::npos)
        return std::string(1, static_cast<char>(code));
    if (code >= 256 && code < 256 + static_cast<int>(std::size(kNamedKeys)))
        return std::string(kNamedKeys[code - 256]);
    return "";
}

int Controls::padCode(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadInputs); ++i)
        if (kPadInputs[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

std::string Controls::padByCode(int code) {
    if (code >= 1 && code <= static_cast<int>(std::size(kPadInputs)))
        return std::string(kPadInputs[code - 1]);
    return "";
}

std::string Controls::keyLabel(std::string_view key) {
    if (key.empty()) return "-";
    if (key == "pageup") return "Page Up";
    if (key == "pagedown") return "Page Down";
    if (key == "escape") return "Esc";
    return capitalised(key);
}

std::string Controls::padLabel(std::string_view pad) {
    static const std::map<std::string_view, std::string_view> names = {{"a", "A"},
                                                                       {"b", "B"},
                                                                       {"x", "X"},
                                                                       {"y", "Y"},
                                                                       {"back", "Back"},
                                                                       {"guide", "Guide"},
                                                                       {"start", "Start"},
                                                                       {"leftstick", "LS press"},
                                                                       {"rightstick", "RS press"},
                                                                       {"leftshoulder", "LB"},
                                                                       {"rightshoulder", "RB"},
                                                                       {"dpup", "D-pad up"},
                                                                       {"dpdown", "D-pad down"},
                                                                       {"dpleft", "D-pad left"},
                                                                       {"dpright", "D-pad right"},
                                                                       {"leftx-", "LS left"},
                                                                       {"leftx+", "LS right"},
                                                                       {"lefty-", "LS up"},
                                                                       {"lefty+", "LS down"},
                                                                       {"rightx-", "RS left"},
                                                                       {"rightx+", "RS right"},
                                                                       {"righty-", "RS up"},
                                                                       {"righty+", "RS down"},
                                                                       {"lefttrigger", "LT"},
                                                                       {"righttrigger", "RT"}};
    auto it = names.find(pad);
    return it == names.end() ? std::string("-") : std::string(it->second);
}

// ---- bindings -------------------------------------------------------------------------------------

void Controls::attach(Prefs& prefs) {
    prefs_ = &prefs;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        // Starts from the defaults, not the current binding, so a slot missing from this store
        // goes back to its default even after earlier rebinding.
        Binding b = kControls[i].defaults;
        // A stored code that no longer names a key (a damaged store) leaves the default in place.
        auto read = [&](std::string_view slot, std::string& into, auto byCode) {
            const std::string key = prefKey(i, slot);
            if (!prefs.hasKey(key)) return;
            // The fallback is -1, which names nothing and leaves the default; 0 is a real stored
            // value for a slot that was unbound and must stay empty.
            const int code = prefs.getInt(key, -1);
            if (code == 0) {
                into.clear();
            } else if (std::string name = byCode(code); !name.empty()) {
                into = name;
            }
        };
        read("key", b.keys[0], keyByCode);
        read("key2", b.keys[1], keyByCode);
        read("pad", b.pad, padByCode);
        bindings_[i] = b;
    }
    refreshAll();
}

// Writes all three slots even when one changed. Binding "accelerate" to "x" stores 120 for key, 0
// for key2 and, with the default trigger kept, 25 for pad. From then on, changed defaults no
// longer reach that control.
void Controls::store(size_t control) {
    if (!prefs_) return;
    const Binding& b = bindings_[control];
    prefs_->setInt(prefKey(control, "key"), keyCode(b.keys[0]));
    prefs_->setInt(prefKey(control, "key2"), keyCode(b.keys[1]));
    prefs_->setInt(prefKey(control, "pad"), padCode(b.pad));
}

bool Controls::bindKey(size_t control, std::string_view key) {
    if (control >= bindings_.size() || (!key.empty() && !isKey(key))) return false;
    bindings_[control].keys = {std::string(key), ""};
    store(control);
    // Worked out at once, because the old key may still be held and must stop driving the action.
    // No notification is sent, so a new key that is already down doesn't count as a press.
    refresh(kControls[control].action, false);
    return true;
}

bool Controls::bindPad(size_t control, std::string_view pad) {
    if (control >= bindings_.size() || (!pad.empty() && !isPad(pad))) return false;
    bindings_[control].pad = std::string(pad);
    store(control);
    refresh(kControls[control].action, false);
    return true;
}

void Controls::resetDefaults() {
    capture_.reset();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        bindings_[i] = kControls[i].defaults;
        if (prefs_)
            for (std::string_view slot : {"key", "key2", "pad"}) prefs_->deleteKey(prefKey(i, slot));
    }
    refreshAll();
}

void Controls::capture(size_t control, InputDevice device) {
    if (control >= bindings_.size() || device == InputDevice::Touch) return;
    capture_ = std::make_pair(control, device);
}

void Controls::cancelCapture() {
    capture_.reset();
}

bool Controls::captureKey(std::string_view name) {
    if (!capture_) return false;
    // Tested before the device, so Escape on the keyboard also ends a capture that waits for the
    // controller. It follows that Escape can be bound through bindKey() but not through a capture.
    if (name == "escape") {
        capture_.reset();
        return true;
    }
    if (capture_->second != InputDevice::Keyboard || !isKey(name)) return false;
    const size_t control = capture_->first;
    capture_.reset();
    bindKey(control, name);
    return true;
}

// True means the input was used up and must not act. Callers pass only names from kPadInputs, so
// the bindPad() result needs no check.
bool Controls::capturePad(std::string_view name) {
    if (!capture_ || capture_->second != InputDevice::Gamepad) return false;
    const size_t control = capture_->first;
    capture_.reset();
    bindPad(control, name);
    return true;
}

// ---- values ---------------------------------------------------------------------------------------

float Controls::controlValue(size_t control) const {
    const Binding& b = bindings_[control];
    float v = 0.f;
    for (const std::string& k : b.keys)
        if (!k.empty())
            if (auto it = keysDown_.find(k); it != keysDown_.end() && it->second) v = 1.f;
    // The strongest source wins and they aren't added: a held key with a trigger at 0.4 gives 1,
    // not 1.4.
    if (!b.pad.empty())
        if (auto it = padValues_.find(b.pad); it != padValues_.end()) v = std::max(v, it->second);
    return v;
}

void Controls::refresh(Action a, bool notify) {
    float v = 0.f;
    // Opposite controls cancel out: with "up" held and the left trigger at 0.4, Throttle is 1 -
    // 0.4 = 0.6.
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (kControls[i].action == a) v += kControls[i].sign * controlValue(i);
    for (const auto& [finger, held] : fingers_)
        if (held.first == a) v += held.second;
    v = std::clamp(v, -1.f, 1.f);
    // For a button action any amount above 0 counts as fully down, so a trigger bound to one acts
    // as soon as it leaves the dead zone.
    if (!Input::isAxis(a)) v = v > 0.f ? 1.f : 0.f;
    float& last = written_[static_cast<size_t>(a)];
    if (v == last) return;
    const bool wentDown = !Input::isAxis(a) && last == 0.f && v != 0.f;
    last = v;
    input_.setAction(a, v);
    if (wentDown && notify && onButtonDown) onButtonDown(a);
}

void Controls::refreshAll() {
    // kActions is counted from Action::Pause, so an action declared after Pause would be left out
    // here.
    for (size_t a = 0; a < kActions; ++a) refresh(static_cast<Action>(a), false);
}

void Controls::use(InputDevice d) {
    device_ = d;
}

// ---- devices --------------------------------------------------------------------------------------

bool Controls::key(std::string_view name, bool down) {
    const bool own = Input::keyByName(name).has_value();
    // Passed on before any capture is considered, so the input's own keys follow a press even when
    // it is taken as a binding.
    if (own) input_.setKey(name, down);
    if (!isKey(name)) return own;
    if (down) {
        use(InputDevice::Keyboard);
        if (captureKey(name)) return true;
    }
    bool& held = keysDown_[std::string(name)];
    if (held == down) return true;
    held = down;
    // One key can drive several controls: by default "up" is on both accelerate and walk forward,
    // so Throttle and MoveY are both refreshed.
    for (size_t i = 0; i < std::size(kControls); ++i)
        for (const std::string& k : bindings_[i].keys)
            if (k == name) refresh(kControls[i].action);
    return true;
}

bool Controls::padButton(std::string_view name, bool down) {
    const int code = padCode(name);
    // Stick halves have codes above 15 and come only through padAxis().
    if (code == 0 || static_cast<size_t>(code) > kPadButtons) {
        // Triggers may also come as buttons from controllers that report them so.
        if (name != "lefttrigger" && name != "righttrigger") return false;
    }
    if (down) {
        use(InputDevice::Gamepad);
        if (capturePad(name)) return true;
    }
    // Buttons and axes share this map, so a trigger reported both ways has a single entry and the
    // latest report counts.
    float& v = padValues_[std::string(name)];
    const float now = down ? 1.f : 0.f;
    if (v == now) return true;
    v = now;
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (bindings_[i].pad == name) refresh(kControls[i].action);
    return true;
}

bool Controls::padAxis(std::string_view axis, float value) {
    // clamp() lets a NaN through and max(0, NaN) gives 0, so a bad reading would look like a stick
    // at rest; an infinite one would look like full travel. Both are refused and the last value
    // stays.
    if (!std::isfinite(value)) return false;
    value = std::clamp(value, -1.f, 1.f);
    std::vector<std::pair<std::string, float>> halves;
    if (axis == "lefttrigger" || axis == "righttrigger") {
        halves.emplace_back(std::string(axis), std::max(0.f, value));
    } else if (axis == "leftx" || axis == "lefty" || axis == "rightx" || axis == "righty") {
        // Both halves are updated on each call, so the side just left drops to 0. A leftx of -0.7
        // gives "leftx-" 0.7, later scaled to 0.45 / 0.75 = 0.6, and "leftx+" 0.
        halves.emplace_back(std::string(axis) + "-", std::max(0.f, -value));
        halves.emplace_back(std::string(axis) + "+", std::max(0.f, value));
    } else {
        return false;
    }
    for (auto& [name, travel] : halves) {
        // Past the dead zone the travel counts from 0 again, so a stick at rest drives nothing.
        const float v = travel <= kDeadZone ? 0.f : (travel - kDeadZone) / (1.f - kDeadZone);
        if (travel > kCaptureTravel) {
            const bool was = padValues_[name] > 0.f;
            use(InputDevice::Gamepad);
            if (!was && capturePad(name)) continue;
        } else if (v > 0.f) {
            // A stick resting inside the dead zone doesn't reach this line, so slight drift can't
            // take over from keyboard or touch.
            use(InputDevice::Gamepad);
        }
        float& held = padValues_[name];
        if (held == v) continue;
        held = v;
        for (size_t i = 0; i < std::size(kControls); ++i)
            if (bindings_[i].pad == name) refresh(kControls[i].action);
    }
    return true;
}

void Controls::padConnected(int id, std::string name) {
    pads_[id] = std::move(name);
}

void Controls::padDisconnected(int id) {
    // An unknown id has to stop here too: with no controller listed, pads_ is empty and the
    // cleanup below would run for nothing.
    if (!pads_.erase(id) || !pads_.empty()) return;
    // The last controller is gone: what it held is let go, and the screen's controls come back.
    padValues_.clear();
    if (capture_ && capture_->second == InputDevice::Gamepad) capture_.reset();
    if (device_ == InputDevice::Gamepad) device_ = InputDevice::Touch;
    refreshAll();
}

void Controls::touch(int finger, Action action, float value) {
    use(InputDevice::Touch);
    auto it = fingers_.find(finger);
    std::optional<Action> before;
    if (it != fingers_.end()) before = it->second.first;
    fingers_[finger] = {action,
                        Input::isAxis(action) ? std::clamp(value, -1.f, 1.f) : (value != 0.f ? 1.f : 0.f)};
    // Refreshed after the entry has changed, or a finger that slid to another control would still
    // be counted for its former action.
    if (before && *before != action) refresh(*before, false);
    refresh(action, false);
}

void Controls::release(int finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // Copied because erase() makes the iterator invalid, and the refresh must come after the erase
    // so that the finger is no longer summed.
    const Action a = it->second.first;
    fingers_.erase(it);
    refresh(a, false);
}

void Controls::touched() {
    use(InputDevice::Touch);
}

void Controls::releaseAll() {
    // The input got these presses through setKey() and needs the releases as well. This must come
    // before the clear, which forgets which keys were down.
    for (auto& [name, down] : keysDown_)
        if (down && Input::keyByName(name)) input_.setKey(name, false);
    keysDown_.clear();
    padValues_.clear();
    fingers_.clear();
    capture_.reset();
    // With all three maps empty, each action works out to 0, and only those not already at 0 are
    // written.
    refreshAll();
}

}  // namespace engine
