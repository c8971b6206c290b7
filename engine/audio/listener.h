#pragma once
// The global audio listener, one per world: master volume and pause for every source that does not
// ignore them (see audio_source.h). Changes take effect at once: a source reads them whenever it is
// asked what the player hears.
//
// Where the player hears from: the runtime sets `position` at the start of every frame's sound step
// to the camera the player sees through (engine/runtime/world.h), nothing when no camera is live.
// Spatial sources fade with their distance to it; without a position they are heard at full level.
#include <glm/glm.hpp>
#include <optional>

namespace engine {

class AudioListener {
public:
    float volume = 1.f;                 // 0 … 1
    bool pause = false;                 // holds every source that does not ignore listener pause
    std::optional<glm::vec3> position;  // world space
};

}  // namespace engine
