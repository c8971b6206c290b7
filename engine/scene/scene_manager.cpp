/*
 * Swaps the contents of one world for those of a scene file, either at once or when the frame loop
 * flushes a stored request. Loads by index look the file up in the build table and then meet loads
 * by path in replaceWith(), which parses, destroys, instantiates, wakes and notifies in that
 * order. Errors travel back as an optional LoadError, where an empty result means success; only
 * the flushed path logs them.
 */
#include "engine/scene/scene_manager.h"

#include <fmt/format.h>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/scene/loader.h"

namespace engine {

namespace {

// Walks from the object up through its parents, because a queued ancestor takes its children with
// it even when their own destroyQueued is unset.
bool doomed(ObjectStore& world, GameObject o) {
    for (const ObjectData* d = StoreInternal::data(world, o.id()); d;
         d = d->parent.empty() ? nullptr : StoreInternal::data(world, d->parent.id()))
        if (d->destroyQueued) return true;
    return false;
}

}  // namespace

struct SceneManager::Impl {
    ObjectStore& world;
    std::string contentDir;
    SceneInfo active;
    std::optional<int> pending;
    // Filled by the first load that reads it and then kept, so later changes to build.json go
    // unnoticed by this manager. A failed read leaves it empty and the next load tries again.
    std::optional<BuildTable> table;
    uint64_t loads = 0;
    std::function<void(int)> loadStarting;
};

SceneManager::SceneManager(ObjectStore& store, std::string contentDir)
    : impl_(new Impl{store, std::move(contentDir), {}, {}, {}, 0}) {}
SceneManager::~SceneManager() {
    delete impl_;
}

void SceneManager::requestLoad(int buildIndex) {
    impl_->pending = buildIndex;
}
bool SceneManager::hasPendingLoad() const {
    return impl_->pending.has_value();
}
const SceneInfo& SceneManager::active() const {
    return impl_->active;
}
uint64_t SceneManager::loadCount() const {
    return impl_->loads;
}
int SceneManager::sceneCount() const {
    return impl_->table ? static_cast<int>(impl_->table->scenes.size()) : 0;
}

void SceneManager::flushPendingLoad() {
    if (!impl_->pending) return;
    int index = *impl_->pending;
    // Cleared first: a sceneLoaded handler may ask for another load, which then waits for the next frame.
    impl_->pending.reset();
    // Runs before the index is checked, so the listener also hears of loads that are then refused.
    if (impl_->loadStarting) impl_->loadStarting(index);
    if (auto error = load(index))
        impl_->world.log().error(fmt::format("cannot load scene {}: {}", index, error->text()));
}

void SceneManager::onLoadStarting(std::function<void(int)> listener) {
    // Holds one listener; a second call replaces the first.
    impl_->loadStarting = std::move(listener);
}

bool SceneManager::loadNow(int buildIndex, std::string& error) {
    if (auto e = load(buildIndex)) {
        error = e->text();
        return false;
    }
    return true;
}

std::optional<LoadError> SceneManager::load(int buildIndex) {
    const std::string& contentDir = impl_->contentDir;
    if (!impl_->table) {
        LoadError error;
        impl_->table = readBuildTable(contentDir, error);
        if (!impl_->table) return error;
    }
    const BuildTable& table = *impl_->table;
    // With three scenes listed, index 3 is refused and the message gives the range 0 to 2.
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= table.scenes.size())
        return LoadError{table.file, "/scenes",
                         fmt::format("no scene with build index {}; the table lists {} (0 to {})", buildIndex,
                                     table.scenes.size(), static_cast<int>(table.scenes.size()) - 1)};
    return replaceWith(contentPath(contentDir, table.scenes[buildIndex]), buildIndex);
}

std::optional<LoadError> SceneManager::loadFile(const std::string& file) {
    return replaceWith(file, -1);
}

std::optional<LoadError> SceneManager::replaceWith(const std::string& file, int buildIndex) {
    ObjectStore& world = impl_->world;
    LoadError error;
    auto def = parseSceneFile(file, world.registry(), impl_->contentDir, error);
    if (!def) return error;

    // Must come after the parse, so that a refused file leaves the world intact, and before
    // instantiate(), or the new non-persistent roots would be destroyed too.
    world.destroySceneObjects();
    instantiate(world, *def);
    world.flushAwake();
    // Set after flushAwake(), so an awake() that reads active() still sees the previous scene.
    impl_->active = SceneInfo{def->name, buildIndex, file};
    ++impl_->loads;

    // Ids rather than pointers, since a handler may destroy a behaviour that is still to be
    // notified.
    std::vector<SlotId> ids;
    for (BehaviourBase* b : world.behaviours()) ids.push_back(b->id());
    // A copy: the notice goes to a fixed set even if a handler destroys or creates behaviours.
    const SceneInfo info = impl_->active;
    for (SlotId id : ids) {
        Component* c = world.component(id);
        if (!c) continue;
        // Checked on each turn, so objects queued by an earlier handler in this loop are skipped
        // as well.
        if (doomed(world, c->gameObject())) continue;
        // The downcast holds because the ids were gathered from world.behaviours() alone.
        auto* b = static_cast<BehaviourBase*>(c);
        world.guarded(*b, "sceneLoaded", [&] { b->sceneLoaded(info); });
    }
    return std::nullopt;
}

}  // namespace engine
