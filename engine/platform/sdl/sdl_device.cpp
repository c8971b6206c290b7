/*
 * Passes links, vibration and screen-sleep requests on to SDL and the game controllers; a link's
 * outcome goes to onLink when that is set, and to the caller.
 */
#include "engine/platform/sdl/sdl_device.h"

#include <SDL2/SDL.h>

#include "engine/platform/sdl/sdl_input.h"

namespace engine::sdl {

bool SdlDevice::openUrl(const std::string& url) {
    const bool opened = SDL_OpenURL(url.c_str()) == 0;
    if (onLink) onLink(url, opened);
    return opened;
}

void SdlDevice::vibrate() {
    if (controllers_) controllers_->rumble(kPulseStrength, kPulseMs);
}

void SdlDevice::keepScreenOn(bool on) {
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace engine::sdl
