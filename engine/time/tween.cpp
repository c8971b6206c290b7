// Placeholder until tweens land.
#include "engine/time/tween.h"
namespace engine {
struct TweenSystem::Impl {};
TweenSystem::TweenSystem(World&) : impl_(nullptr) {}
TweenSystem::~TweenSystem() = default;
void TweenSystem::update() {}
size_t TweenSystem::running() const { return 0; }
}  // namespace engine
