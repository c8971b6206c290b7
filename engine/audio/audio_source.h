#pragma once
// AudioSource: plays one clip from its object. The source keeps exactly the state a player would hear,
// so tests and the scenario runner can read it; the audio system hands it to the sound device each frame
// (audio_system.h).
//
// States. play() starts the clip from its beginning (Playing), pause() holds it where it is (Paused),
// unPause() goes on from there, stop() ends it and rewinds (Stopped). playOnAwake calls play() when the
// object is first active.
//
// Time. A playing clip advances in real (unscaled) time × pitch, once per frame after tweens; a clip
// with a length ends after it (Stopped) unless it loops; a clip length of 0 plays without end.
//
// What the player hears. A playing source is held — silent, not advancing, heard as Paused — while
//   - the global listener is paused and the source does not ignore listener pause, or
//   - the source is disabled or its object is inactive in the hierarchy.
// It goes on where it was as soon as that ends. state() and isPlaying() report what is heard;
// requestedState() is what play/pause/stop last asked for.
// effectiveVolume() = mute ? 0 : volume × (ignoreListenerVolume ? 1 : listener volume) × the level of its
// mixer group: how loud the source is whenever it is heard (a stopped source keeps its loudness for the
// next play). A source routed to a mixer (`mixer`, the object with the AudioMixer, and `mixerGroup`, one
// of its exposed parameters) is scaled by that parameter's level in decibels: 0 dB as authored, -80 dB
// silent.
//
// Distance. A `spatial` source (a car's engine or siren) fades with its distance to the listener's
// position (listener.h): full level within minDistance, minDistance / distance beyond it, silent beyond
// maxDistance. distanceGain() is that factor (1 for a source that is not spatial, or while the listener
// has no position). Music and interface sounds are not spatial: heard alike wherever they are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class AudioState { Playing, Paused, Stopped };

template <>
struct EnumNames<AudioState> {
    static constexpr std::string_view names[] = {"playing", "paused", "stopped"};
};

class AudioSource : public Component {
public:
    std::string clip;
    float clipLength = 0.f;  // seconds at pitch 1; 0: endless
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    GameObject mixer;        // the AudioMixer this source plays through, or none
    std::string mixerGroup;  // the mixer's exposed parameter that sets this source's level
    bool spatial = false;
    float minDistance = 5.f;    // metres
    float maxDistance = 300.f;  // metres

    void play();
    void pause();
    void unPause();
    void stop();
    // Plays `oneShotClip` once over whatever is playing, without changing the state (counted only).
    void playOneShot(std::string_view oneShotClip);

    AudioState state() const;
    AudioState requestedState() const { return state_; }
    bool isPlaying() const { return state() == AudioState::Playing; }
    float time() const { return time_; }  // seconds into the clip
    float effectiveVolume() const;
    float distanceGain() const;
    // Which play() this is: a number no other play() of any source had (0: never played), so a new number
    // is a new start of the clip.
    uint32_t plays() const { return plays_; }
    int oneShotCount() const { return oneShots_; }
    const std::string& lastOneShot() const { return lastOneShot_; }

    void awake() override;
    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<AudioSource>& d);

private:
    friend class AudioSourceFeed;  // the audio system's side (audio_source_internal.h)
    bool held() const;

    AudioState state_ = AudioState::Stopped;
    float time_ = 0.f;
    uint32_t plays_ = 0;
    int oneShots_ = 0;
    std::string lastOneShot_;
    std::vector<std::string> pendingOneShots_;
};

}  // namespace engine
