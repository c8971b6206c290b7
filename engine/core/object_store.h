#pragma once
// ObjectStore: every object and component of one run of the app, reached through generational handles.
//
// The store owns objects (name, tag, layer, active flag, transform, parent and children) and their
// components, keeps the name and tag indexes, queues destroys to the end of the frame, runs creation
// callbacks (awake), tells observers when components join, leave and change their enabled state, and
// is the error boundary every callback runs inside. It steps nothing: the runtime (engine/runtime)
// owns the frame loop and the modules that move time, physics, scenes and sound.
//
// Exactly one store is current at a time (the newest one alive); handles resolve against it.
//
// Component states, in order: added (addComponent) → awoken (awake() ran: its object was active in
// the hierarchy at a flush) → live while it is enabled and its object is active in the hierarchy →
// removed (destroyed). Observers and the component's own hooks hear, in this order: joined (after
// awake), enabled / disabled on every change of "live", then disabled (if live) and left before the
// component goes.
#include <fmt/format.h>

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/run_services.h"
#include "engine/platform/dev_log.h"

namespace engine {

class BehaviourBase;
struct ObjectData;

// Told about components of the kinds it was registered for (see observe()).
class ComponentObserver {
public:
    virtual ~ComponentObserver() = default;
    virtual void joined(Component&) {}    // awake() ran; the component takes part from now on
    virtual void enabled(Component&) {}   // became live: enabled and active in the hierarchy
    virtual void disabled(Component&) {}  // stopped being live (also just before it leaves)
    virtual void left(Component&) {}      // about to be destroyed
};

class ObjectStore {
public:
    ObjectStore(const Registry& registry, DevLog& log);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    static ObjectStore& current();  // asserts that a store exists
    static ObjectStore* currentOrNull();

    const Registry& registry() const { return registry_; }
    DevLog& log() { return log_; }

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
    // End of frame: carries out the queued destroys (and those they cause).
    void flushDestroys();

    Component* component(SlotId id) const {
        if (id.index >= components_.size()) return nullptr;
        auto& s = components_[id.index];
        return s.generation == id.generation ? s.ptr : nullptr;
    }

    // First active object with exactly this name, in creation order, through the name index. A miss
    // returns an empty handle that remembers what was asked, so using it faults with
    // `no active object named "NAME"`.
    GameObject find(std::string_view name) const;
    // First object with this name whether active or not (empty, without a note, on a miss).
    GameObject findAny(std::string_view name) const;
    GameObject findWithTag(std::string_view tag) const;
    std::vector<GameObject> findAllWithTag(std::string_view tag) const;
    std::vector<GameObject> roots() const;  // creation order
    size_t objectCount() const { return liveObjects_; }
    // What an empty handle was meant to be ("" for a plain empty handle).
    std::string_view missNote(SlotId id) const;

    // Keeps the object (a root) through scene loads.
    void markPersistent(GameObject object);

    // --- components by kind --------------------------------------------------------------------
    // Live (not destroyed) components that are a T or derive from it, in creation order.
    template <class T>
    std::vector<T*> all() const;
    // Registers an observer for components that are a T (or derive from it); it hears about every
    // component that joins from now on. Not owned; unregister before it goes.
    template <class T>
    void observe(ComponentObserver& observer);
    void unobserve(ComponentObserver& observer);

    // --- behaviours ------------------------------------------------------------------------------
    // Behaviours in creation order (dead entries are compacted at the end of the frame).
    const std::vector<SlotId>& behaviourOrder() const { return behaviourOrder_; }
    std::vector<BehaviourBase*> behaviours() const;
    // Components that tick (animations, sounds), in creation order.
    const std::vector<SlotId>& tickers() const { return tickers_; }
    void flushAwake();  // awake() for added components whose object is active

    // Sends operation `op` to every behaviour on `target` that has it (enabled or not), as a button or a
    // tween completion does; nothing when the object is inactive in the hierarchy. Returns how many
    // behaviours received it.
    int sendMessage(GameObject target, std::string_view op, const Value* arg = nullptr);
    // Calls `op` on one behaviour inside the error boundary; false when the behaviour lacks it.
    bool callOperation(Component& b, std::string_view op, const Value* arg, std::string_view callback);

    // --- the error boundary ----------------------------------------------------------------------
    // Runs f for callback `callback` of `c`; a fault inside writes one fault line
    // "<object>: <Type>.<callback>: <what>" and returns normally.
    template <class F>
    void guarded(const Component& c, std::string_view callback, F&& f);
    void reportFault(const Component& c, std::string_view callback, std::string_view what);
    // The component whose callback is running (innermost), or null between callbacks.
    const Component* running() const { return running_; }

    // The run's services (run_services.h): per-run storage for class statics and service instances,
    // destroyed with the store before its objects, and the modules the runtime provides by type.
    RunServices& services() { return services_; }
    template <class T>
    T& runLocal() {
        return services_.local<T>();
    }
    template <class T>
    T* findRunLocal() const {
        return services_.findLocal<T>();
    }
    template <class T>
    void provide(T* module) {
        services_.provide(module);
    }
    template <class T>
    T* module() const {
        return services_.module<T>();
    }

private:
    friend class StoreInternal;  // the engine's side of the store (object_store_internal.h)

    ObjectData* data(SlotId id) {
        if (id.index >= objects_.size()) return nullptr;
        auto& s = objects_[id.index];
        return (s.generation == id.generation && s.data) ? s.data : nullptr;
    }
    const ObjectData* data(SlotId id) const { return const_cast<ObjectStore*>(this)->data(id); }
    // What GameObject and Transform write through; game code uses their API.
    void rename(GameObject object, std::string name);
    void retag(GameObject object, std::string tag);
    void setActive(GameObject object, bool active);
    void setParent(GameObject object, GameObject parent);  // local pose unchanged
    const glm::mat4& worldMatrix(const ObjectData& d) const;
    void enabledChanged(Component& c);

    struct ObjectSlot {
        ObjectData* data = nullptr;  // from pool_
        uint32_t generation = 0;
    };
    // Objects' data in blocks that never move, reused once freed: a scene of thousands of objects takes a
    // few allocations, not one per object.
    class ObjectPool {
    public:
        ObjectPool();
        ~ObjectPool();
        ObjectPool(const ObjectPool&) = delete;
        ObjectPool& operator=(const ObjectPool&) = delete;
        ObjectData* make();
        void release(ObjectData* d);

    private:
        struct Storage;  // room for one ObjectData (object_store.cpp)
        std::vector<std::unique_ptr<Storage[]>> blocks_;
        std::vector<Storage*> free_;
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
    struct Watch {
        ComponentObserver* observer;
        std::function<bool(const Component&)> matches;
    };
    struct KindList {
        std::vector<SlotId> ids;                   // creation order
        std::vector<ComponentObserver*> watchers;  // observers whose kind this type is
        bool watchersValid = false;
    };

    void invalidatePose(ObjectData& d);
    void indexAdd(NameIndex& idx, const std::string& key, GameObject o);
    void indexRemove(NameIndex& idx, const std::string& key, GameObject o);
    void refreshActive(GameObject o, bool parentActive, std::vector<GameObject>& woke);
    void awakeComponent(Component& c);
    void setLive(Component& c, bool live);
    void destroyNow(GameObject o, bool detach = true);
    void releaseComponent(Component& c);
    void destroyComponentNow(Component& c);
    GameObject firstActive(const NameIndex& idx, std::string_view key) const;
    GameObject miss(char kind, std::string_view key) const;
    KindList& kindOf(const Component& c) const;
    const std::vector<ComponentObserver*>& watchersOf(const Component& c) const;
    // The live components of every type whose components are of a kind (by its kind number; isA tells).
    std::vector<Component*> collect(size_t kind, bool (*isA)(const Component&)) const;
    void addWatch(ComponentObserver& o, std::function<bool(const Component&)> matches);

    const Registry& registry_;
    DevLog& log_;
    ObjectPool pool_;
    std::vector<ObjectSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<ComponentSlot> components_;
    std::vector<uint32_t> freeComponents_;
    NameIndex byName_, byTag_;
    std::vector<GameObject> roots_;
    std::vector<SlotId> behaviourOrder_;
    std::vector<SlotId> tickers_;
    std::vector<SlotId> pendingAwake_;
    bool awakeDue_ = false;  // a component was added or an object became active since the last flushAwake
    std::vector<GameObject> destroyQueue_;
    std::vector<SlotId> destroyComponentQueue_;
    mutable std::unordered_map<const TypeInfo*, KindList> kinds_;
    mutable std::vector<KindList*> kindOrder_;        // the same lists in the order their types first joined
    mutable const TypeInfo* lastKindType_ = nullptr;  // see kindOf
    mutable KindList* lastKind_ = nullptr;
    // For each kind asked for by all<T>(): the types found to be of it, and how many of kindOrder_ were
    // looked at (a type with no live component yet is looked at again on the next call).
    struct KindQuery {
        std::vector<KindList*> matching, undecided;
        size_t seen = 0;
    };
    mutable std::vector<KindQuery> kindQueries_;  // by kind number
    std::vector<Watch> watches_;
    mutable std::vector<std::string> misses_{""};  // index 0: a plain empty handle
    // Name (or tag) of a miss → its note. Looked up before anything is formatted, so a lookup that
    // keeps missing allocates nothing after the first time.
    using MissIndex = std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>>;
    mutable MissIndex missedNames_, missedTags_;
    mutable std::string lastMiss_;  // the latest miss, checked first: code that misses tends to miss again
    mutable char lastMissKind_ = 0;
    mutable uint32_t lastMissNote_ = 0;
    uint64_t nextOrder_ = 0;
    uint64_t nextComponentOrder_ = 0;
    size_t liveObjects_ = 0;
    uint64_t hierarchyVersion_ = 0;
    bool bulk_ = false;            // destroySceneObjects is running
    bool compactPending_ = false;  // a component was released since the lists were last compacted
    const Component* running_ = nullptr;
    RunServices services_;

    ObjectStore* previous_ = nullptr;
    static ObjectStore* current_;
};

// ---- templates ----------------------------------------------------------------------------------

template <class T>
T& ObjectStore::addComponent(GameObject object) {
    const TypeInfo* info = registry().infoOf<T>();
    if (!info) throw MissingObject(fmt::format("component type {} is not registered", typeid(T).name()));
    return static_cast<T&>(addComponent(object, *info));
}

// Whether `c` is a T or derives from it. Every component of one type is the same class, so the answer
// is kept with the type: a cast the first time, a short search after (the every-frame lookups by
// component kind would otherwise walk the class hierarchies, comparing type names).
size_t newKindNumber();
// A number for each class asked about, from 0 in the order they are first asked.
template <class T>
size_t kindNumber() {
    static const size_t number = newKindNumber();
    return number;
}

template <class T>
bool isKind(const Component& c) {
    const TypeInfo* type = c.typeInfoOrNull();
    if (!type) return dynamic_cast<const T*>(&c) != nullptr;
    const size_t kind = kindNumber<T>();
    std::vector<signed char>& answers = type->kindAnswers;
    if (kind < answers.size() && answers[kind] >= 0) return answers[kind] != 0;
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    if (kind >= answers.size()) answers.resize(kind + 1, -1);
    answers[kind] = is ? 1 : 0;
    return is;
}

// `c` as a T, or null (dynamic_cast with the answer kept; see isKind).
template <class T>
T* kindCast(Component* c) {
    if (!isKind<T>(*c)) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}

template <class T>
std::vector<T*> ObjectStore::all() const {
    std::vector<T*> out;
    for (Component* c : collect(kindNumber<T>(), [](const Component& each) { return isKind<T>(each); }))
        out.push_back(kindCast<T>(c));
    return out;
}

template <class T>
void ObjectStore::observe(ComponentObserver& observer) {
    addWatch(observer, [](const Component& c) { return isKind<T>(c); });
}

template <class F>
void ObjectStore::guarded(const Component& c, std::string_view callback, F&& f) {
    const Component* outer = running_;
    running_ = &c;
    try {
        f();
    } catch (const std::exception& e) {
        reportFault(c, callback, e.what());
    }
    running_ = outer;
}

template <class T>
T* GameObject::tryGet() const {
    for (auto& c : componentList())
        if (auto* t = kindCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
T& GameObject::get() const {
    if (T* t = tryGet<T>()) return *t;
    const TypeInfo* info = ObjectStore::current().registry().infoOf<T>();
    throw MissingObject(fmt::format("object \"{}\" has no {}", name(), info ? info->name : typeid(T).name()));
}

template <class T>
std::vector<T*> GameObject::getAll() const {
    std::vector<T*> out;
    for (auto& c : componentList())
        if (auto* t = kindCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T& GameObject::add() const {
    return ObjectStore::current().addComponent<T>(*this);
}

template <class T>
bool Handle<T>::alive() const {
    auto* s = ObjectStore::currentOrNull();
    return s && s->component(id_) != nullptr;
}

template <class T>
T& Handle<T>::get() const {
    auto* s = ObjectStore::currentOrNull();
    Component* c = s ? s->component(id_) : nullptr;
    if (!c) throw MissingObject(id_.empty() ? "empty component handle" : "component was destroyed");
    return static_cast<T&>(*c);
}

template <class C>
bool hasComponent(GameObject o) {
    return o.alive() && o.tryGet<C>() != nullptr;
}

}  // namespace engine
