/*
 * Collects what the audio sources sound like each frame and passes it to a backend. joined()
 * records sources by id, and mix() first drops the ids that no longer resolve, so the dereference
 * in its loop is valid.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source_internal.h"

namespace engine {

AudioSystem::AudioSystem(ObjectStore& store, AudioBackend* backend) : store_(store), backend_(backend) {
    if (!backend_) {
        own_ = std::make_unique<HeadlessAudio>();
        backend_ = own_.get();
    }
    store_.observe<AudioSource>(*this);
}

AudioSystem::~AudioSystem() {
    store_.unobserve(*this);
}

void AudioSystem::joined(Component& c) {
    sources_.push_back(c.id());
}

void AudioSystem::mix() {
    voices_.clear();
    oneShots_.clear();
    std::erase_if(sources_, [&](SlotId id) { return store_.component(id) == nullptr; });
    for (SlotId id : sources_) {
        auto& s = static_cast<AudioSource&>(*store_.component(id));
        const glm::vec3 at = s.transform().position();
        // Taking empties the queue even when live() is false, so those one-shots are dropped, not
        // heard later. This precedes the isPlaying() test because a stopped source can still fire
        // them.
        for (std::string& clip : AudioSourceFeed::takeOneShots(s))
            if (s.live())
                oneShots_.push_back(
                    OneShot{id, std::move(clip), s.effectiveVolume(), at, s.pitch, s.distanceGain()});
        if (!s.isPlaying()) continue;
        voices_.push_back(Voice{id, s.clip, s.clipLength, s.time(), s.effectiveVolume(), s.pitch, s.loop, at,
                                s.distanceGain(), s.plays()});
    }
    backend_->submit(voices_, oneShots_);
}

}  // namespace engine
