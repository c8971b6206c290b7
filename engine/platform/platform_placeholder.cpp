// Placeholder until the platform services land.
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/random.h"
namespace engine {
Device::Device() = default;
Device::~Device() = default;
Random::Random() = default;
Random::~Random() = default;
Input::Input() = default;
Input::~Input() = default;
void Input::beginFrame() {}
}  // namespace engine
