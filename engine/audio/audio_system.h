#pragma once
// The audio system: each frame, after the sources have ticked, it tells the backend what the player
// hears. Sources join and leave through the object store's observers (no walk over every object); a
// source is heard while it reports Playing (see audio_source.h: held sources are silent).
#include <memory>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/core/object_store.h"

namespace engine {

class AudioSource;

class AudioSystem final : private ComponentObserver {
public:
    // `backend` is not owned; null: a HeadlessAudio of the system's own.
    AudioSystem(ObjectStore& store, AudioBackend* backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void mix();  // step 5 of the frame, after ticking components
    AudioBackend& backend() { return *backend_; }

private:
    void joined(Component& c) override;

    ObjectStore& store_;
    std::unique_ptr<AudioBackend> own_;
    AudioBackend* backend_;
    std::vector<SlotId> sources_;  // joined, in creation order
    std::vector<Voice> voices_;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
