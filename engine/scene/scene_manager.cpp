// Placeholder until the scene manager lands.
#include "engine/scene/scene_manager.h"
namespace engine {
struct SceneManager::Impl { SceneInfo active; };
SceneManager::SceneManager(World&) : impl_(new Impl) {}
SceneManager::~SceneManager() { delete impl_; }
void SceneManager::requestLoad(int) {}
void SceneManager::flushPendingLoad() {}
const SceneInfo& SceneManager::active() const { return impl_->active; }
}  // namespace engine
