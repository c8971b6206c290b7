#pragma once
// What one run of the app keeps besides its objects: per-run storage for class statics and service
// instances (value-initialised on first use), and the modules of the run that components reach by type
// through the store that added them (the physics a rigid body pushes, the listener a sound plays to, the
// tween system a builder commits to, the world that owns the store). The object store owns one
// (ObjectStore::runLocal, provide, module).
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

class RunServices {
public:
    // The run's one T, made on first use.
    template <class T>
    T& local() {
        auto& slot = locals_[&key<T>];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // The run's T if it was made, else null.
    template <class T>
    T* findLocal() const {
        auto it = locals_.find(&key<T>);
        return it == locals_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // Ends every local of the run (the store does this before its objects go: a service may still look at
    // them while it goes).
    void clearLocals() { locals_.clear(); }

    template <class T>
    void provide(T* module) {
        modules_[std::type_index(typeid(T))] = module;
    }
    // Null when none was provided (a bare store in a tool or test).
    template <class T>
    T* module() const {
        auto it = modules_.find(std::type_index(typeid(T)));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    // Keyed by an address per type rather than its type_index: types of internal linkage in different
    // files (two anonymous-namespace "Statics") can have equal type_info names, which compare equal under
    // clang with libstdc++, and would share one slot.
    template <class T>
    static constexpr char key = 0;
    std::unordered_map<const void*, std::shared_ptr<void>> locals_;
    std::unordered_map<std::type_index, void*> modules_;
};

}  // namespace engine
