#pragma once
namespace engine {
class Random {
public:
    Random();
    ~Random();
};
}  // namespace engine
