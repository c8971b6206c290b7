#pragma once
// describe: the one place a class tells the engine what it offers and needs.
//
//   static void describe(engine::Describe<GameController>& d) {
//       d.ref<VehicleController>("Player", &GameController::Player)   // must carry that component
//        .ref("arrow", &GameController::arrow, 14)                    // array reference, at least 14
//        .field("win", &GameController::win)                          // loadable and readable by tests
//        .op("PauseBtnUp", &GameController::PauseBtnUp)               // callable by name
//        .finds({"TimerText", "TimerBg"})                             // names looked up at run time
//        .findsOnceShown({"carMesh001"});                             // ... after the code shows them
//   (engine components may add .check(rule): values the component cannot work with)
//   }
//
// Fields and references are filled from scene files and read by `expect prop`; operations are what
// buttons, delayed calls, tween completions and `call` reach; `patrol check` holds the scenes against
// the references and looked-up names.
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/describe_internal.h"
#include "engine/core/value.h"

namespace engine {

class Component;

struct FieldInfo {
    std::string name;
    ValueKind kind = ValueKind::None;
    std::span<const std::string_view> enumNames;
    std::function<Value(const void* self)> get;
    std::function<void(void* self, const Value&)> set;  // empty for read-only properties
    // References (kind Object or ObjectList) only:
    std::type_index requiredComponent = typeid(void);      // void when any object will do
    std::function<bool(GameObject)> hasRequiredComponent;  // empty when any object will do
    size_t minCount = 0;                                   // arrays: entries the scene must fill
    bool optional = false;                                 // may be left unfilled (see optionalRef)

    bool isReference() const { return kind == ValueKind::Object || kind == ValueKind::ObjectList; }
};

struct OpInfo {
    std::string name;
    ValueKind arg = ValueKind::None;  // None: no argument
    std::span<const std::string_view> enumNames;
    std::function<void(void* self, const Value* arg)> call;
};

// Values a component cannot work with, each as (field, what is wrong and what to write instead).
using ValueProblems = std::vector<std::pair<std::string, std::string>>;

// A registered type: what its describe() declared, as the loader, `patrol check` and the scenario
// language read it.
struct TypeInfo : TypeInfoEngineState {
    std::string name;
    bool isBehaviour = false;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for plain records
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<std::string> finds;  // must be active at load
    std::vector<std::string>
        findsOnceShown;  // looked up only after the code shows them; may be hidden at load
    std::function<ValueProblems(const Component&)> checkValues;  // empty when any values will do

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

// Whether a live object carries a component of type C (defined in object_store.h, which a file that names
// a required component kind must include).
template <class C>
bool hasComponent(GameObject o);

template <class T>
class Describe {
public:
    explicit Describe(TypeInfo& info) : info_(info) {}

    template <class F>
    Describe& field(std::string name, F T::*member) {
        using Tr = ValueTraits<F>;
        info_.fields.push_back(
            FieldInfo{std::move(name), Tr::kind, enumNamesOf<F>(),
                      [member](const void* s) { return Tr::to(static_cast<const T*>(s)->*member); },
                      [member](void* s, const Value& v) { static_cast<T*>(s)->*member = Tr::from(v); }});
        return *this;
    }

    // A computed property; read-only when no setter is given.
    template <class V>
    Describe& prop(std::string name, V (T::*getter)() const, void (T::*setter)(V) = nullptr) {
        using Tr = ValueTraits<std::decay_t<V>>;
        FieldInfo f{std::move(name),
                    Tr::kind,
                    enumNamesOf<std::decay_t<V>>(),
                    [getter](const void* s) { return Tr::to((static_cast<const T*>(s)->*getter)()); },
                    {}};
        if (setter) f.set = [setter](void* s, const Value& v) { (static_cast<T*>(s)->*setter)(Tr::from(v)); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class Need = void>
    Describe& ref(std::string name, GameObject T::*member) {
        field(std::move(name), member);
        requireComponent<Need>();
        return *this;
    }

    template <class Need = void>
    Describe& ref(std::string name, std::vector<GameObject> T::*member, size_t minCount = 0) {
        field(std::move(name), member);
        requireComponent<Need>();
        info_.fields.back().minCount = minCount;
        return *this;
    }

    // A reference that only some uses of the type need (a per-level camera, say): the scene may leave it
    // unfilled; what it does fill is checked as any reference is. Code that uses an unfilled one faults.
    template <class Need = void>
    Describe& optionalRef(std::string name, GameObject T::*member) {
        ref<Need>(std::move(name), member);
        info_.fields.back().optional = true;
        return *this;
    }

    Describe& op(std::string name, void (T::*fn)()) {
        info_.ops.push_back(OpInfo{std::move(name), ValueKind::None, {}, [fn](void* s, const Value*) {
                                       (static_cast<T*>(s)->*fn)();
                                   }});
        return *this;
    }

    template <class A>
    Describe& op(std::string name, void (T::*fn)(A)) {
        using Arg = std::decay_t<A>;
        using Tr = ValueTraits<Arg>;
        info_.ops.push_back(
            OpInfo{std::move(name), Tr::kind, enumNamesOf<Arg>(),
                   [fn](void* s, const Value* v) { (static_cast<T*>(s)->*fn)(Tr::from(*v)); }});
        return *this;
    }

    // The rule for values the component cannot work with (a collider of no size, a dynamic body without
    // mass); `patrol check` names each problem with its object and field.
    template <class F>
    Describe& check(F rule) {
        info_.checkValues = [rule](const Component& c) -> ValueProblems {
            return rule(static_cast<const T&>(c));
        };
        return *this;
    }

    Describe& finds(std::initializer_list<std::string_view> names) {
        for (auto n : names) info_.finds.emplace_back(n);
        return *this;
    }
    Describe& finds(std::string_view name) { return finds({name}); }
    // Names the code looks up only after it has shown them (or their parents) itself.
    Describe& findsOnceShown(std::initializer_list<std::string_view> names) {
        for (auto n : names) info_.findsOnceShown.emplace_back(n);
        return *this;
    }

private:
    template <class Need>
    void requireComponent() {
        if constexpr (!std::is_void_v<Need>) {
            info_.fields.back().requiredComponent = typeid(Need);
            info_.fields.back().hasRequiredComponent = [](GameObject o) { return hasComponent<Need>(o); };
        }
    }

    TypeInfo& info_;
};

}  // namespace engine
