#pragma once
// SdlInput: SDL2's keyboard and game controllers as the engine's input devices (input_backend.h).
//
// The window reads SDL's event queue once per frame and hands every event to take(): what belongs to the
// window (quit, focus, size, pointers and touches, F11) comes back as a WindowEvent; keys and game
// controllers are kept until the next frame begins, when pump() hands them to the controls layer
// (engine/platform/controls.h) in the order they happened.
//
// Game controllers through SDL_GameController, plugged in and out while the game runs: a controller
// that SDL reports added is opened and told to the controls (Controls::padConnected), one removed is
// closed and told too. Buttons and axes arrive by SDL's own names ("a", "start", "dpleft"; "leftx",
// "righttrigger"), axes scaled to -1..1 (triggers 0..1).
//
// Mouse events that SDL makes up from touches are dropped: the touch itself arrives as a finger.
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/input_backend.h"
#include "engine/platform/sdl/sdl_window.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine::sdl {

class SdlInput final : public InputBackend {
public:
    // Starts SDL's game-controller and event subsystems (controllers already plugged in are reported
    // by SDL as added when events are next read).
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // One event from SDL's queue. `window` and `drawable` are the window's size in its own units and in
    // pixels (pointer positions come back in drawable pixels, top-left origin).
    std::optional<WindowEvent> take(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable);
    // The window's part of take() alone (a window without input devices).
    static std::optional<WindowEvent> windowEvent(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable);
    void pump(Input& input) override;

    size_t openControllers() const { return open_.size(); }
    // Takes the keys read since the last pump() away from the controls (something in front of the
    // game has them); returns the names of those that went down.
    std::vector<std::string> takeKeys();
    // Shakes every open controller that can rumble, at `strength` (0..1) of both motors, for `ms`
    // milliseconds; returns how many took it.
    int rumble(float strength, int ms);

private:
    struct Pending {
        enum class Kind { Key, PadButton, PadAxis, PadAdded, PadRemoved } kind;
        std::string name;
        float value = 0.f;
        int id = 0;
    };
    std::vector<Pending> pending_;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance id
};

}  // namespace engine::sdl
