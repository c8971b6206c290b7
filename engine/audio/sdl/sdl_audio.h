#pragma once
// The sound device: SDL2's default audio output, playing what the audio system hears each frame through
// a VoiceMixer (voice_mixer.h) on SDL's audio thread. The content's clips are made when the device opens
// (synth.h), so a broken recipe file is found before the first frame.
//
// Only a window (`patrol play`, `bot --window`, `replay --window`) opens one. Scenarios, the demo and tests
// never do: their worlds keep the headless backend (backend.h). To play a world through it:
//
//   std::string error;
//   std::unique_ptr<engine::SdlAudio> sound = engine::openSdlAudio(contentDir, &log, error);
//   if (!sound) log.warning("sound: " + error + "; playing without sound");
//   engine::WorldServices services{registry, log, prefs, contentDir};
//   services.audio = sound.get();  // null: headless
//
// The device outlives every world that plays through it (destroy the world first); one device serves a
// scenario's restarts too. SDL_AUDIODRIVER chooses the driver as SDL documents ("dummy": no sound card).
#include <memory>
#include <string>

#include "engine/audio/backend.h"
#include "engine/audio/synth.h"
#include "engine/audio/voice_mixer.h"

namespace engine {

class DevLog;

class SdlAudio final : public AudioBackend {
public:
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void submit(std::span<const Voice> voices, std::span<const OneShot> oneShots) override {
        mixer_->submit(voices, oneShots);
    }
    // Paused: the device plays silence and the voices wait where they were (the game held still
    // behind a full-screen ad); unpaused they go on.
    void setPaused(bool paused);
    const ClipBank& clips() const { return clips_; }
    int outputRate() const { return mixer_->outputRate(); }
    int channels() const { return channels_; }
    const std::string& driver() const { return driver_; }

private:
    friend std::unique_ptr<SdlAudio> openSdlAudio(const std::string&, DevLog*, std::string&);
    SdlAudio() = default;
    static void callback(void* self, unsigned char* stream, int bytes);

    ClipBank clips_;
    std::unique_ptr<VoiceMixer> mixer_;
    unsigned device_ = 0;
    int channels_ = 0;
    std::string driver_;
    bool audioStarted_ = false;
};

// Makes the clips of <contentDir>/audio/clips.json and opens the default output device. Null, with
// `error` saying why, when the recipes are broken (file and place) or no device opens. `log` (may be
// null; outlives the device) hears of clips the sources name and the recipes lack.
std::unique_ptr<SdlAudio> openSdlAudio(const std::string& contentDir, DevLog* log, std::string& error);

}  // namespace engine
