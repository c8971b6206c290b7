#pragma once
// Tweens of position, rotation and scale (step 5 of the frame).
#include <cstddef>

namespace engine {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem();
    void update();  // step 5 of the frame
    size_t running() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
