/*
 * Connects an SDL audio device to a VoiceMixer, which fills the device's buffer from SDL's
 * callback. Opening runs in stages, clips, subsystem, device, mixer, and a failure at any of them
 * returns null with the error set; the destructor then undoes just the stages that were reached.
 */
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

namespace engine {

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    // One frame holds a sample for each channel: 4096 bytes of stereo float are 4096 / 4 / 2 = 512
    // frames.
    const int frames = bytes / int(sizeof(float)) / audio->channels_;
    audio->mixer_->render(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

std::unique_ptr<SdlAudio> openSdlAudio(const std::string& contentDir, DevLog* log, std::string& error) {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    if (!audio->clips_.load(ClipBank::fileIn(contentDir), error)) return nullptr;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = fmt::format("no audio: {}", SDL_GetError());
        return nullptr;
    }
    audio->audioStarted_ = true;
    if (const char* d = SDL_GetCurrentAudioDriver()) audio->driver_ = d;

    SDL_AudioSpec want{}, got{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms a callback
    want.callback = &SdlAudio::callback;
    want.userdata = audio.get();
    // Only rate and channel count may differ from the request, so SDL still delivers float
    // samples, as the callback's cast requires. The values in got, not want, must therefore set up
    // the mixer.
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!audio->device_) {
        error = fmt::format("no audio device opens ({}): {}", audio->driver_, SDL_GetError());
        return nullptr;
    }
    // Opened paused: the callback does not run before the mixer exists.
    audio->channels_ = std::max<int>(got.channels, 1);
    audio->mixer_ = std::make_unique<VoiceMixer>(audio->clips_, got.freq, log);
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

}  // namespace engine
