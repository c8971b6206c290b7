#pragma once
// The global audio listener, one per world: master volume and pause for every source that does not
// ignore them (see audio_source.h). Changes take effect at once: a source reads them whenever it is
// asked what the player hears.
namespace engine {

class AudioListener {
public:
    float volume = 1.f;  // 0 … 1
    bool pause = false;  // holds every source that does not ignore listener pause
};

}  // namespace engine
