#include "game/frontend/selection_scene.h"

#include "engine/platform/input.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"

namespace game {

namespace {
void loadScene(engine::World& world, int buildIndex) {
    world.clock().setTimeScale(1);
    world.scenes().requestLoad(buildIndex);
}
}  // namespace

void SelectionScene::describe(engine::Describe<SelectionScene>& d) {
    d.ref("locked", &SelectionScene::locked, 7)
        .ref("loading", &SelectionScene::loading)
        .op("LoadNextlevel", &SelectionScene::LoadNextlevel)
        .op("arrowmethod", &SelectionScene::arrowmethod);
}

void SelectionScene::start() {
    for (int L = 2; L <= 8; ++L)
        if (!getFlag(world().prefs(), levelLockKey(L))) locked[L - 2].setActive(false);
}

void SelectionScene::update() {
    // The device back key is the controls' pause / back action (Esc, a controller's Start).
    if (world().input().action(engine::Action::Pause) == 0.f) return;
    // The first scene has none before it: the key does nothing there.
    const int here = world().scenes().active().buildIndex;
    if (here > 0) loadScene(world(), here - 1);
}

void SelectionScene::LoadNextlevel(int level) {
    if (getFlag(world().prefs(), levelLockKey(level))) return;
    GameManager::Instance().i_CurrentLevel = level;
    loadScene(world(), world().scenes().active().buildIndex + 1);
}

void SelectionScene::arrowmethod() {}

}  // namespace game
