#pragma once
namespace engine {
class Input {
public:
    Input();
    ~Input();
    void beginFrame();  // step 0 of the frame: edges of keys pressed since the last frame
};
}  // namespace engine
