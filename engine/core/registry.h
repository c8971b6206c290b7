#pragma once
// The table of every component and behaviour type a world can create, by the name scene files use.
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour_base.h"
#include "engine/core/describe.h"

namespace engine {

class Registry {
public:
    // Registers T under `name`, running T::describe when T has one. Every component also exposes its
    // `enabled` flag as a field.
    template <class T>
    TypeInfo& add(std::string name);

    // Registers T, which derives from the type Base registered under `name`, in Base's place: scene files
    // that name the kind create a T from then on, and the kind's fields and operations are T's. A kit
    // whose component a game extends with its own fields and steps offers it this way.
    template <class T, class Base>
    TypeInfo& extend(std::string name);

    // The shared game record that `state` and `expect state` address: a plain type with describe,
    // reached through its accessor.
    template <class T>
    void sharedState(std::string name, T& (*instance)());

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* infoOf() const {
        return find(std::type_index(typeid(T)));
    }
    std::span<const std::unique_ptr<TypeInfo>> types() const { return types_; }

    struct SharedState {
        const TypeInfo* info = nullptr;
        std::function<void*()> instance;
    };
    const SharedState& sharedState() const { return shared_; }

private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    TypeInfo& replace(std::unique_ptr<TypeInfo> info, std::type_index base);
    template <class T>
    std::unique_ptr<TypeInfo> describeType(std::string name);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unique_ptr<TypeInfo> sharedInfo_;
    SharedState shared_;
};

template <class T>
TypeInfo& Registry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered with add");
    return insert(describeType<T>(std::move(name)));
}

template <class T, class Base>
TypeInfo& Registry::extend(std::string name) {
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>, "extend takes a derived type");
    return replace(describeType<T>(std::move(name)), typeid(Base));
}

template <class T>
std::unique_ptr<TypeInfo> Registry::describeType(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->isBehaviour = std::is_base_of_v<BehaviourBase, T>;
    info->type = typeid(T);
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->fields.push_back(
        FieldInfo{"enabled",
                  ValueKind::Bool,
                  {},
                  [](const void* s) { return ValueTraits<bool>::to(static_cast<const T*>(s)->enabled); },
                  [](void* s, const Value& v) { static_cast<T*>(s)->enabled = v.asBool(); }});
    Describe<T> d(*info);
    if constexpr (requires { T::describe(d); }) T::describe(d);
    return info;
}

template <class T>
void Registry::sharedState(std::string name, T& (*instance)()) {
    sharedInfo_ = std::make_unique<TypeInfo>();
    sharedInfo_->name = std::move(name);
    sharedInfo_->type = typeid(T);
    Describe<T> d(*sharedInfo_);
    T::describe(d);
    shared_ = SharedState{sharedInfo_.get(), [instance]() -> void* { return &instance(); }};
}

}  // namespace engine
