#pragma once
// World: one run of the app. It owns every object and component, the frame loop, the scheduled work,
// the scene manager and the per-run platform state. `restart` in a scenario destroys the world and
// makes a new one; whatever a run must forget (class statics, service instances) lives in runLocal().
//
// Exactly one world is current at a time (the newest one alive); handles resolve against it.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/platform/dev_log.h"
#include "engine/time/clock.h"

namespace engine {

class Scheduler;
class TweenSystem;
class SceneManager;
class Prefs;
class Device;
class Random;
class Input;
class Physics;
class AudioListener;
class Analytics;
class AppSettings;

struct ObjectData {
    std::string name, tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;  // cached: activeSelf of this object and every parent
    bool persistent = false;        // survives scene loads (set on roots)
    bool destroyQueued = false;
    uint64_t order = 0;  // creation order; scene order for loaded scenes
    GameObject parent;
    std::vector<GameObject> children;
    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};
    std::vector<std::unique_ptr<Component>> components;
};

// What a world needs from whoever runs it. The registry, log and stored settings outlive the world
// (a scenario's `restart` keeps them).
struct WorldServices {
    const Registry& registry;
    DevLog& log;
    Prefs& prefs;
    std::string contentDir;  // where build.json, scenes/ and prefabs/ are
    Analytics* analytics = nullptr;  // the session's analytics service; the world makes its own when null
    const AppSettings* settings = nullptr;  // installation settings; empty ones when null
};

class World {
public:
    explicit World(WorldServices services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();  // asserts that a world exists
    static World* currentOrNull();

    // --- objects -------------------------------------------------------------------------------
    GameObject createObject(std::string name, GameObject parent = {});
    // Adds a component of a registered type. Its awake() runs with the next flushAwake().
    Component& addComponent(GameObject object, const TypeInfo& type);
    template <class T>
    T& addComponent(GameObject object);

    // Queued to the end of the frame; the object (with its children) is still found until then.
    void destroy(GameObject object);
    void destroy(Component& component);
    // Destroys at once every root that is not persistent (a scene unload; only between frames).
    void destroySceneObjects();

    ObjectData* data(SlotId id);
    const ObjectData* data(SlotId id) const;
    Component* component(SlotId id) const;

    // First active object with exactly this name, in creation order, through the name index.
    GameObject find(std::string_view name) const;
    // First object with this name whether active or not.
    GameObject findAny(std::string_view name) const;
    GameObject findWithTag(std::string_view tag) const;
    std::vector<GameObject> findAllWithTag(std::string_view tag) const;
    std::vector<GameObject> roots() const;  // creation order
    size_t objectCount() const { return liveObjects_; }

    // Engine-side hooks for GameObject; game code uses the GameObject API.
    void rename(GameObject object, std::string name);
    void retag(GameObject object, std::string tag);
    void setActive(GameObject object, bool active);
    void setParent(GameObject object, GameObject parent);  // local pose unchanged
    void markPersistent(GameObject object);

    // --- calling behaviours ----------------------------------------------------------------------
    // Sends operation `op` to every behaviour on `target` that has it (enabled or not), as a button or a
    // tween completion does; nothing when the object is inactive in the hierarchy. Returns how many
    // behaviours received it.
    int sendMessage(GameObject target, std::string_view op, const Value* arg = nullptr);
    // Calls `op` on one behaviour inside the error boundary; false when the behaviour lacks it.
    bool callOperation(Behaviour& b, std::string_view op, const Value* arg, std::string_view callback);
    // Runs f inside the error boundary for callbacks of `c` named `callback`.
    template <class F>
    void guarded(const Component& c, std::string_view callback, F&& f);
    void reportFault(const Component& c, std::string_view callback, std::string_view what);

    // --- frame loop ----------------------------------------------------------------------------
    void frame();                       // one headless frame of clock().frameStep() seconds
    void frame(double unscaledDelta);   // one frame of the given real seconds
    void flushAwake();                  // awake() for added components whose object is active

    // Behaviours in creation order (engine use: scene-loaded notices, tools).
    std::vector<Behaviour*> behaviours() const;

    // --- services ------------------------------------------------------------------------------
    const Registry& registry() const { return services_.registry; }
    const std::string& contentDir() const { return services_.contentDir; }
    DevLog& log() { return services_.log; }
    Prefs& prefs() { return services_.prefs; }
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    TweenSystem& tweens() { return *tweens_; }
    SceneManager& scenes() { return *scenes_; }
    Device& device() { return *device_; }
    Random& random() { return *random_; }
    Input& input() { return *input_; }
    Physics& physics() { return *physics_; }
    AudioListener& audioListener() { return *listener_; }
    Analytics& analytics() { return services_.analytics ? *services_.analytics : *ownAnalytics_; }
    const AppSettings& settings() const;

    // Per-run storage for class statics and service instances; value-initialised on first use and
    // destroyed with the world.
    template <class T>
    T& runLocal();

private:
    struct ObjectSlot {
        std::unique_ptr<ObjectData> data;
        uint32_t generation = 0;
    };
    struct ComponentSlot {
        Component* ptr = nullptr;
        uint32_t generation = 0;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<GameObject>, Hash, std::equal_to<>>;

    void indexAdd(NameIndex& idx, const std::string& key, GameObject o);
    void indexRemove(NameIndex& idx, const std::string& key, GameObject o);
    void refreshActive(GameObject o, bool parentActive, std::vector<GameObject>& woke);
    void awakeComponent(Component& c);
    void destroyNow(GameObject o);
    void destroyComponentNow(Component& c);
    void flushDestroys();
    void runStarts();
    void runUpdates();
    void tickComponents();
    GameObject firstActive(const NameIndex& idx, std::string_view key) const;

    WorldServices services_;
    Clock clock_;
    std::vector<ObjectSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<ComponentSlot> components_;
    std::vector<uint32_t> freeComponents_;
    NameIndex byName_, byTag_;
    std::vector<GameObject> roots_;
    std::vector<SlotId> behaviourOrder_;  // creation order; dead entries compacted at end of frame
    std::vector<SlotId> tickers_;
    std::vector<SlotId> pendingAwake_;
    std::vector<GameObject> destroyQueue_;
    std::vector<SlotId> destroyComponentQueue_;
    uint64_t nextOrder_ = 0;
    size_t liveObjects_ = 0;
    double physicsAccumulator_ = 0;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<AudioListener> listener_;
    std::unique_ptr<Analytics> ownAnalytics_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> runLocals_;

    World* previous_ = nullptr;
    static World* current_;
};

// ---- templates ----------------------------------------------------------------------------------

template <class T>
T& World::addComponent(GameObject object) {
    const TypeInfo* info = registry().infoOf<T>();
    if (!info) throw MissingObject(fmt::format("component type {} is not registered", typeid(T).name()));
    return static_cast<T&>(addComponent(object, *info));
}

template <class T>
T& World::runLocal() {
    auto& slot = runLocals_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

template <class F>
void World::guarded(const Component& c, std::string_view callback, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportFault(c, callback, e.what());
    }
}

template <class T>
T* GameObject::tryGet() const {
    for (auto& c : data().components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T& GameObject::get() const {
    if (T* t = tryGet<T>()) return *t;
    const TypeInfo* info = World::current().registry().infoOf<T>();
    throw MissingObject(fmt::format("object \"{}\" has no {}", name(), info ? info->name : typeid(T).name()));
}

template <class T>
std::vector<T*> GameObject::getAll() const {
    std::vector<T*> out;
    for (auto& c : data().components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T& GameObject::add() const {
    return World::current().addComponent<T>(*this);
}

template <class T>
bool Handle<T>::alive() const {
    auto* w = World::currentOrNull();
    return w && w->component(id_) != nullptr;
}

template <class T>
T& Handle<T>::get() const {
    auto* w = World::currentOrNull();
    Component* c = w ? w->component(id_) : nullptr;
    if (!c) throw MissingObject(id_.empty() ? "empty component handle" : "component was destroyed");
    return static_cast<T&>(*c);
}

template <class C>
bool hasComponent(GameObject o) {
    return o.alive() && o.tryGet<C>() != nullptr;
}

}  // namespace engine
