#pragma once
// The audio backend: what a sound device is told each frame. The audio system (audio_system.h) works
// out from the sources what the player hears; a backend turns that into sound. Headless runs use
// HeadlessAudio, which keeps the last frame's mix for tests to read.
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

// One source as heard this frame: playing, not held, audible or not. What a device mixes is
// volume × attenuation at the pitch.
struct Voice {
    SlotId source;
    std::string clip;        // the clip asset's name, as the source names it
    float clipLength = 0.f;  // seconds at pitch 1; 0: endless
    float time = 0.f;        // seconds into the clip
    float volume = 1.f;      // the source's effective volume (mute, listener and mixer group applied)
    float pitch = 1.f;
    bool loop = false;
    glm::vec3 position{0.f};  // world position of the source's object
    float attenuation = 1.f;  // for its distance to the listener (AudioSource::distanceGain)
    // Which play() of the source this is: a new number starts the clip over from `time`; the same number
    // goes on where the device left it (after a pause, the source was simply not heard for a while).
    uint32_t play = 0;
};

// A clip fired once over whatever its source plays, at the source's pitch.
struct OneShot {
    SlotId source;
    std::string clip;
    float volume = 1.f;
    glm::vec3 position{0.f};
    float pitch = 1.f;
    float attenuation = 1.f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Once per frame, after the sources have ticked: every voice heard now, in the sources' creation
    // order, and the one-shots fired since the last frame. The spans are valid during the call only.
    virtual void submit(std::span<const Voice> voices, std::span<const OneShot> oneShots) = 0;
};

// No device: keeps what the last frame would have played.
class HeadlessAudio final : public AudioBackend {
public:
    void submit(std::span<const Voice> voices, std::span<const OneShot> oneShots) override {
        voices_.assign(voices.begin(), voices.end());
        oneShots_.insert(oneShots_.end(), oneShots.begin(), oneShots.end());
        ++frames_;
    }
    const std::vector<Voice>& voices() const { return voices_; }
    const std::vector<OneShot>& oneShots() const { return oneShots_; }  // every one since the start
    int frames() const { return frames_; }

private:
    std::vector<Voice> voices_;
    std::vector<OneShot> oneShots_;
    int frames_ = 0;
};

}  // namespace engine
