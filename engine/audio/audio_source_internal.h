#pragma once
// What the audio system takes from a source beyond what audio_source.h promises: the one-shots fired
// since it last asked. For the audio system only.
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"

namespace engine {

class AudioSourceFeed {
public:
    // The one-shots `source` fired since the last call, in the order they were fired; each is taken once.
    static std::vector<std::string> takeOneShots(AudioSource& source) {
        return std::exchange(source.pendingOneShots_, {});
    }
};

}  // namespace engine
