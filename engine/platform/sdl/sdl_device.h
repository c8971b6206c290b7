#pragma once
// SdlDevice: the desktop as the game's phone (device.h). Links go to the desktop's browser through
// SDL's URL opener (xdg-open on Linux, found on PATH and started without a shell), a vibration is a
// short rumble of every game controller that has one, and the screen-sleep setting switches the
// desktop's screensaver.
//
// The window owns one and gives it to every run's Device; it outlives them.
#include <functional>
#include <string>

#include "engine/platform/device.h"

namespace engine::sdl {

class SdlInput;

class SdlDevice final : public DeviceBackend {
public:
    // Vibrations go to `controllers`' open game controllers (may be null: none).
    explicit SdlDevice(SdlInput* controllers) : controllers_(controllers) {}

    bool openUrl(const std::string& url) override;
    void vibrate() override;
    void keepScreenOn(bool on) override;

    // Told of every link after it was handed to the browser (`opened`) or the desktop refused it (no
    // opener program, say): the window says which on screen.
    std::function<void(const std::string& url, bool opened)> onLink;

    static constexpr float kPulseStrength = 0.6f;
    static constexpr int kPulseMs = 200;  // about what a phone's default vibration lasts

private:
    SdlInput* controllers_;
};

}  // namespace engine::sdl
