/*
 * Sorts SDL events into two paths. take() first offers each event to windowEvent(), which returns
 * window changes, pointer actions and F11 to the caller at once; other keys and game controller
 * events are queued in pending_ instead. pump() later replays that queue into the Controls of an
 * Input and empties it, while takeKeys() pulls out just the keys. Controllers are opened and
 * closed as SDL reports them, and open_ holds their handles for rumble() and for closing at the
 * end.
 */
#include "engine/platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/platform/controls.h"
#include "engine/platform/input.h"

namespace engine::sdl {

namespace {

// A null name gives an empty string. The lambda takes unsigned char because std::tolower is
// undefined for negative values.
std::string lower(const char* s) {
    std::string out = s ? s : "";
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// SDL counts subsystem starts, so this start is paired with the quit in the destructor and does
// not disturb other users of the same subsystems.
SdlInput::SdlInput() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

SdlInput::~SdlInput() {
    // Handles must be closed while the controller subsystem is still running.
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// An empty result means the event is not the window's business; take() then decides whether to
// queue or drop it.
std::optional<WindowEvent> SdlInput::windowEvent(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable) {
    // Window coordinates to drawable pixels (they differ on high-density screens).
    auto toDrawable = [&](int x, int y) {
        // With a window 800 wide and a drawable 1600 wide, x = 100 becomes 200. The max keeps a
        // zero-sized window from dividing by zero.
        return glm::vec2(static_cast<float>(x) * static_cast<float>(drawable.x) /
                             static_cast<float>(std::max(window.x, 1)),
                         static_cast<float>(y) * static_cast<float>(drawable.y) /
                             static_cast<float>(std::max(window.y, 1)));
    };
    WindowEvent w;
    switch (e.type) {
        case SDL_QUIT:
            w.kind = WindowEvent::Kind::Quit;
            return w;
        case SDL_APP_WILLENTERBACKGROUND:
            w.kind = WindowEvent::Kind::FocusLost;
            return w;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    w.kind = WindowEvent::Kind::Resized;
                    return w;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    w.kind = WindowEvent::Kind::FocusLost;
                    return w;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    w.kind = WindowEvent::Kind::FocusGained;
                    return w;
                default:
                    return std::nullopt;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also sends touches as imitation mouse events; the finger cases below already
            // report them, so letting these through would press twice for one tap.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
                return std::nullopt;
            w.kind =
                e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp;
            w.point = toDrawable(e.button.x, e.button.y);
            w.finger = WindowEvent::kMouse;
            return w;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            w.kind = WindowEvent::Kind::PointerMove;
            w.point = toDrawable(e.motion.x, e.motion.y);
            // Tells a drag from a hover: true while the left button is held.
            w.down = (e.motion.state & SDL_BUTTON_LMASK) != 0;
            w.finger = WindowEvent::kMouse;
            return w;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            w.kind = e.type == SDL_FINGERDOWN ? WindowEvent::Kind::PointerDown
                     : e.type == SDL_FINGERUP ? WindowEvent::Kind::PointerUp
                                              : WindowEvent::Kind::PointerMove;
            // Finger positions arrive as fractions of the window, so they scale by the drawable
            // directly: 0.25 of 1600 pixels is 400.
            w.point = glm::vec2(e.tfinger.x * static_cast<float>(drawable.x),
                                e.tfinger.y * static_cast<float>(drawable.y));
            w.down = e.type != SDL_FINGERUP;
            // SDL's finger id is 64 bits wide; keeping the low 31 gives an int that is never
            // negative.
            w.finger = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            return w;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat || e.key.keysym.sym != SDLK_F11) return std::nullopt;
            w.kind = WindowEvent::Kind::Key;  // the window's own key: full screen
            w.key = "f11";
            w.down = e.type == SDL_KEYDOWN;
            return w;
        default:
            return std::nullopt;
    }
}

std::optional<WindowEvent> SdlInput::take(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable) {
    if (auto w = windowEvent(e, window, drawable)) return w;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat || e.key.keysym.sym == SDLK_F11) return std::nullopt;
            // Key names are queued in lower case, so SDL's "Left Shift" becomes "left shift"; the
            // value is 1 for a press and 0 for a release.
            pending_.push_back({Pending::Kind::Key, lower(SDL_GetKeyName(e.key.keysym.sym)),
                                e.type == SDL_KEYDOWN ? 1.f : 0.f});
            return std::nullopt;
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) return std::nullopt;
            // The added event carries a device index, but removal, button and axis events carry
            // the instance id, so open_ is keyed by the latter.
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (open_.count(id)) {  // reported twice (plugged in before the subsystem started)
                // SDL counts opens of the same controller; this close undoes the second one and
                // leaves the stored handle usable.
                SDL_GameControllerClose(pad);
                return std::nullopt;
            }
            open_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            pending_.push_back({Pending::Kind::PadAdded, name ? name : "game controller", 0.f, id});
            return std::nullopt;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = open_.find(e.cdevice.which);
            // Removal of a controller that was never opened is dropped, so PadRemoved is queued
            // only for one held in open_.
            if (it == open_.end()) return std::nullopt;
            SDL_GameControllerClose(it->second);
            open_.erase(it);
            pending_.push_back({Pending::Kind::PadRemoved, "", 0.f, e.cdevice.which});
            return std::nullopt;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (name)
                pending_.push_back({Pending::Kind::PadButton, name,
                                    e.type == SDL_CONTROLLERBUTTONDOWN ? 1.f : 0.f, e.cbutton.which});
            return std::nullopt;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            // The axis range is -32768 to 32767, so the lowest value divides to slightly below -1
            // and is clamped.
            if (name)
                pending_.push_back({Pending::Kind::PadAxis, name,
                                    std::clamp(e.caxis.value / 32767.f, -1.f, 1.f), e.caxis.which});
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Entries are replayed in arrival order, so a press and release queued between two calls both
// reach the controls, press first.
void SdlInput::pump(Input& input) {
    Controls& controls = input.controls();
    for (const Pending& p : pending_) {
        switch (p.kind) {
            case Pending::Kind::Key:
                controls.key(p.name, p.value != 0.f);
                break;  // unknown names: ignored
            case Pending::Kind::PadButton:
                controls.padButton(p.name, p.value != 0.f);
                break;
            case Pending::Kind::PadAxis:
                controls.padAxis(p.name, p.value);
                break;
            case Pending::Kind::PadAdded:
                controls.padConnected(p.id, p.name);
                break;
            case Pending::Kind::PadRemoved:
                controls.padDisconnected(p.id);
                break;
        }
    }
    pending_.clear();
}

// Removes presses and releases alike but returns only the presses; controller entries stay queued
// for pump(), which will not see the keys taken here.
std::vector<std::string> SdlInput::takeKeys() {
    std::vector<std::string> down;
    std::erase_if(pending_, [&](const Pending& p) {
        if (p.kind != Pending::Kind::Key) return false;
        if (p.value > 0.f) down.push_back(p.name);
        return true;
    });
    return down;
}

int SdlInput::rumble(float strength, int ms) {
    // Both motors get the same level: 0.6 gives 39321 of 65535, and strengths outside 0 to 1 are
    // clamped before the cast.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.f, 1.f) * 0xFFFF);
    int shaken = 0;
    // Counts the controllers that accepted the request; one without rumble makes SDL return an
    // error and is passed over. A negative duration becomes 0 rather than wrapping to a huge one.
    for (auto& [id, pad] : open_)
        if (SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(std::max(ms, 0))) == 0) ++shaken;
    return shaken;
}

}  // namespace engine::sdl
