/*
 * Keeps a clip's requested state and position, and works out from them what is heard. The play,
 * pause and stop calls change only the request; state() applies held() afresh at each query, so a
 * hold needs no transition to begin or end. tick() moves the position and wraps or stops at the
 * clip's end. Loudness and distance gain are computed on demand from the fields, the listener and
 * the mixer. One-shots bypass the state and wait in a queue until they are taken.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/listener.h"
#include "engine/audio/mixer.h"
#include "engine/core/object_store.h"

namespace engine {

void AudioSource::describe(Describe<AudioSource>& d) {
    d.field("clip", &AudioSource::clip)
        .field("clipLength", &AudioSource::clipLength)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .field("mixer", &AudioSource::mixer)
        .field("mixerGroup", &AudioSource::mixerGroup)
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .prop("state", &AudioSource::state)
        .prop("isPlaying", &AudioSource::isPlaying)
        .prop("time", &AudioSource::time)
        .prop("effectiveVolume", &AudioSource::effectiveVolume)
        .prop("distanceGain", &AudioSource::distanceGain);
}

namespace {
// Play numbers are unique in the process, across worlds: a sound device that outlives a world (a
// scenario's restart) never takes a new world's play for an old one.
uint32_t nextPlay() {
    static std::atomic<uint32_t> last{0};
    uint32_t n = ++last;
    // The counter wraps to 0 after 2^32 - 1 plays; a second increment then skips the reserved
    // value.
    return n ? n : ++last;  // 0 means "never played"
}
}  // namespace

// Calling this on a playing source restarts it under a new number, whereas unPause() keeps the old
// number, so a device can tell a restart from a resume.
void AudioSource::play() {
    state_ = AudioState::Playing;
    time_ = 0.f;
    plays_ = nextPlay();
}

void AudioSource::pause() {
    if (state_ == AudioState::Playing) state_ = AudioState::Paused;
}

void AudioSource::unPause() {
    if (state_ == AudioState::Paused) state_ = AudioState::Playing;
}

void AudioSource::stop() {
    state_ = AudioState::Stopped;
    time_ = 0.f;
}

namespace {
const AudioListener* listenerOf(const Component& source) {
    const ObjectStore* store = source.store();
    // Without a store or a listener the callers fall back to no pause, master volume 1 and full
    // distance gain.
    return store ? store->module<AudioListener>() : nullptr;
}
}  // namespace

void AudioSource::playOneShot(std::string_view oneShotClip) {
    ++oneShots_;
    lastOneShot_ = std::string(oneShotClip);
    pendingOneShots_.push_back(lastOneShot_);
}

bool AudioSource::held() const {
    if (!enabled || !gameObject().activeInHierarchy()) return true;
    const AudioListener* l = listenerOf(*this);
    return l && !ignoreListenerPause && l->pause;
}

AudioState AudioSource::state() const {
    if (state_ == AudioState::Playing && held()) return AudioState::Paused;
    return state_;
}

float AudioSource::effectiveVolume() const {
    if (mute) return 0.f;
    float master = 1.f;
    if (!ignoreListenerVolume)
        if (const AudioListener* l = listenerOf(*this)) master = l->volume;
    float group = 1.f;
    // If the mixer object is gone, has no AudioMixer or lacks the parameter, the group level stays
    // 1. Otherwise decibels become a factor: -20 gives 0.1, and -80 or lower gives exactly 0
    // instead of 0.0001.
    if (!mixerGroup.empty() && mixer.alive())
        if (auto* m = mixer.tryGet<AudioMixer>())
            if (auto dB = m->getFloat(mixerGroup)) group = *dB <= -80.f ? 0.f : std::pow(10.f, *dB / 20.f);
    return volume * master * group;
}

float AudioSource::distanceGain() const {
    const AudioListener* l = listenerOf(*this);
    if (!spatial || !l || !l->position) return 1.f;
    const float d = glm::distance(transform().position(), *l->position);
    // The floor of 0.01 keeps the divisor above zero. With minDistance 5, a source 20 metres away
    // gets 5 / 20 = 0.25.
    const float near = std::max(minDistance, 0.01f);
    if (d <= near) return 1.f;
    if (d > maxDistance) return 0.f;
    return near / d;
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::tick(float /*deltaTime*/, float unscaledDeltaTime) {
    if (state_ != AudioState::Playing || clipLength <= 0.f || held()) return;
    // A negative pitch counts as 0, so the position never runs backwards.
    time_ += unscaledDeltaTime * std::max(pitch, 0.f);
    // The small tolerance ends the clip on this frame when rounding in the summed steps leaves the
    // position just short of its length.
    if (time_ + 1e-6f < clipLength) return;
    // The remainder carries the overshoot into the next round: 2.1 s into a 2 s clip becomes 0.1
    // s. The play number does not change.
    if (loop)
        time_ = std::fmod(time_, clipLength);
    else
        stop();
}

}  // namespace engine
