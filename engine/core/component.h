#pragma once
// Component: data or behaviour attached to one GameObject, owned by it, destroyed with it.
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

struct TypeInfo;
class World;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // A disabled behaviour gets no start or every-frame callbacks; a disabled engine component has no
    // effect (a disabled renderer draws nothing, a disabled collider raises no events, ...).
    bool enabled = true;

    GameObject gameObject() const { return owner_; }
    Transform transform() const { return Transform(owner_); }
    SlotId id() const { return id_; }
    const TypeInfo& typeInfo() const { return *type_; }
    template <class T>
    T& get() const {
        return owner_.get<T>();
    }

    // Creation: once, when the object is first active in the hierarchy after the component was added
    // (for loaded scenes: after the whole scene exists, in scene order).
    virtual void awake() {}

    // Engine components whose state moves with time (animations, sounds) return true and get tick()
    // once per frame, after tweens.
    virtual bool ticks() const { return false; }
    virtual void tick(World&) {}

private:
    friend class World;
    GameObject owner_;
    SlotId id_;
    const TypeInfo* type_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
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
