#pragma once
// Physics steps (step 2 of the frame).
namespace engine {
class World;
class Physics {
public:
    explicit Physics(World& world);
    ~Physics();
    void step();  // one fixed step of clock().fixedDeltaTime()
};
}  // namespace engine
