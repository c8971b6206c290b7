#pragma once
// SdlWindow: the game's window with an OpenGL 3.3 core context (OpenGL ES 3.0 in a phone build,
// PATROL_GLES), and its events in the engine's terms. Opening one is the only thing that needs a
// display; headless runs never make one.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine::sdl {

struct WindowOptions {
    std::string title = "Patrol";
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;  // for screenshots: never shown, drawn all the same
    bool vsync = true;
    // Refuse SDL's display-less drivers (offscreen, dummy) unless SDL_VIDEODRIVER asks for one: a game
    // nobody can see is an error, a screenshot is not.
    bool needsDisplay = true;
};

// What the window itself handles; keys and game controllers go to the input devices (sdl_input.h),
// except F11 (full screen).
struct WindowEvent {
    enum class Kind { Quit, Resized, FocusLost, FocusGained, PointerDown, PointerUp, PointerMove, Key };
    static constexpr int kMouse = -1;  // the finger id of the mouse
    Kind kind = Kind::Quit;
    glm::vec2 point{0.f};  // pointer events: pixels of the drawable, top-left origin
    int finger = kMouse;   // pointer events: the finger, or the mouse
    std::string key;       // key events: "f11" (lowercase SDL key names)
    bool down = false;     // key events; pointer moves: the button or finger is down
};

class SdlInput;

class SdlWindow {
public:
    // Null with `error` filled ("no display: ...") when no window can be opened.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    glm::ivec2 drawableSize() const;
    void swap();
    // The window's events since the last call, in order; keys and controllers go to `input` (null:
    // dropped).
    std::vector<WindowEvent> poll(SdlInput* input = nullptr);
    void toggleFullscreen();
    // Queues a pointer click at a point of the drawable, as the system would deliver one (tests).
    static void pushClick(glm::vec2 point, const SdlWindow& window);
    std::string glDescription() const;  // renderer and version

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

// Writes RGBA pixels (top row first) as a PNG; false with `error` filled.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, glm::ivec2 size, std::string& error);

}  // namespace engine::sdl
