#pragma once
namespace engine {
class Device {
public:
    Device();
    ~Device();
};
}  // namespace engine
