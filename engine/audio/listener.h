#pragma once
// The global audio listener: master volume and pause for every source that does not ignore them.
namespace engine {
class AudioListener {
public:
    float volume = 1.f;
    bool pause = false;
};
}  // namespace engine
