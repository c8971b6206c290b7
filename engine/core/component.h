#pragma once
// Component: data or behaviour attached to one GameObject, owned by it, destroyed with it.
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

struct TypeInfo;
class Component;
class ObjectStore;

// The enabled flag: reads and writes like a bool; a write that changes it tells the store, which calls
// the component's onEnable / onDisable and the observers of its kind when that changes whether the
// component is live.
class EnabledFlag {
public:
    explicit EnabledFlag(Component& owner) : owner_(owner) {}
    EnabledFlag(const EnabledFlag&) = delete;
    EnabledFlag& operator=(const EnabledFlag& other) { return *this = static_cast<bool>(other); }
    EnabledFlag& operator=(bool on);
    operator bool() const { return on_; }  // NOLINT: reads as the bool it stands for

private:
    Component& owner_;
    bool on_ = true;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // A disabled behaviour gets no start or every-frame callbacks; a disabled engine component has no
    // effect (a disabled renderer draws nothing, a disabled collider raises no events, ...).
    EnabledFlag enabled{*this};

    GameObject gameObject() const { return owner_; }
    Transform transform() const { return Transform(owner_); }
    SlotId id() const { return id_; }
    const TypeInfo& typeInfo() const { return *type_; }
    const TypeInfo* typeInfoOrNull() const { return type_; }  // null until the store adds it
    // The store that added the component, whose modules it uses (null until then: a component made on
    // its own belongs to none).
    ObjectStore* store() const { return store_; }
    template <class T>
    T& get() const {
        return owner_.get<T>();
    }
    bool awoken() const { return awoken_; }
    // Awoken, enabled and active in the hierarchy.
    bool live() const { return live_; }
    bool started() const { return started_; }  // behaviours: start() has run
    uint64_t creationOrder() const { return order_; }

    // Creation: once, when the object is first active in the hierarchy after the component was added
    // (for loaded scenes: after the whole scene exists, in scene order).
    virtual void awake() {}
    // Right after awake() when live, and whenever the component becomes live again / stops being live
    // (its flag or its object's activity changed, or it is about to be destroyed).
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Just before the component is destroyed (after onDisable when it was live).
    virtual void onDestroy() {}

    // Engine components whose state moves with time (animations, sounds) return true and get tick()
    // once per frame, after tweens, with the frame's scaled and real seconds.
    virtual bool ticks() const { return false; }
    virtual void tick(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}

private:
    friend class ObjectStore;
    friend class World;
    GameObject owner_;
    ObjectStore* store_ = nullptr;
    SlotId id_;
    const TypeInfo* type_ = nullptr;
    uint64_t order_ = 0;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;  // behaviours: start() ran
};

// A typed handle to a component; stale once the component or its object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T& c) : id_(c.id()) {}  // NOLINT: implicit on purpose, like assigning a reference

    bool alive() const;
    explicit operator bool() const { return alive(); }
    T& get() const;
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    SlotId id() const { return id_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    SlotId id_;
};

}  // namespace engine
