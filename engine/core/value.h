#pragma once
// Values that cross the boundary between code and data: scene-file fields, scenario words,
// operation arguments and the exposed properties that tests read.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/platform/json_reader.h"

namespace engine {

enum class ValueKind {
    None,
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Color,
    ColorList,
    FloatList,
    Enum,
    Object,
    ObjectList,
    StringList
};

std::string_view kindName(ValueKind k);

using Color = glm::vec4;  // r, g, b, a in 0..1

struct Value {
    ValueKind kind = ValueKind::None;
    std::variant<std::monostate, bool, int64_t, double, std::string, glm::vec3, Color, std::vector<Color>,
                 std::vector<float>, GameObject, std::vector<GameObject>, std::vector<std::string>>
        data;

    bool asBool() const { return std::get<bool>(data); }
    int64_t asInt() const { return std::get<int64_t>(data); }  // also Enum
    double asFloat() const { return std::get<double>(data); }
    const std::string& asString() const { return std::get<std::string>(data); }
};

// Enumerations that appear in fields or operation arguments name their members here, in value order:
//   template <> struct engine::EnumNames<SoundsLocation> { static constexpr std::string_view names[] = {...};
//   };
template <class E>
struct EnumNames;

// How a C++ type maps onto a Value. Specialised for every type a field or argument may have.
template <class T, class = void>
struct ValueTraits;

#define ENGINE_SCALAR_TRAITS(T, K, Member, Cast)                                 \
    template <>                                                                  \
    struct ValueTraits<T> {                                                      \
        static constexpr ValueKind kind = ValueKind::K;                          \
        static Value to(const T& v) { return Value{kind, Member(v)}; }           \
        static T from(const Value& v) { return Cast(std::get<Member>(v.data)); } \
    };
ENGINE_SCALAR_TRAITS(bool, Bool, bool, static_cast<bool>)
ENGINE_SCALAR_TRAITS(int, Int, int64_t, static_cast<int>)
ENGINE_SCALAR_TRAITS(float, Float, double, static_cast<float>)
ENGINE_SCALAR_TRAITS(double, Float, double, static_cast<double>)
ENGINE_SCALAR_TRAITS(std::string, String, std::string, std::string)
ENGINE_SCALAR_TRAITS(glm::vec3, Vec3, glm::vec3, glm::vec3)
ENGINE_SCALAR_TRAITS(Color, Color, Color, Color)
ENGINE_SCALAR_TRAITS(std::vector<Color>, ColorList, std::vector<Color>, std::vector<Color>)
ENGINE_SCALAR_TRAITS(std::vector<float>, FloatList, std::vector<float>, std::vector<float>)
ENGINE_SCALAR_TRAITS(GameObject, Object, GameObject, GameObject)
ENGINE_SCALAR_TRAITS(std::vector<GameObject>, ObjectList, std::vector<GameObject>, std::vector<GameObject>)
ENGINE_SCALAR_TRAITS(std::vector<std::string>, StringList, std::vector<std::string>, std::vector<std::string>)
#undef ENGINE_SCALAR_TRAITS

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr ValueKind kind = ValueKind::Enum;
    static Value to(const E& v) { return Value{kind, static_cast<int64_t>(v)}; }
    static E from(const Value& v) { return static_cast<E>(std::get<int64_t>(v.data)); }
    static std::span<const std::string_view> names() { return EnumNames<E>::names; }
};

template <class T>
std::span<const std::string_view> enumNamesOf() {
    if constexpr (std::is_enum_v<T>)
        return ValueTraits<T>::names();
    else
        return {};
}

// Parsing and comparing. Each returns nullopt (with `error` filled) when the input does not fit the kind.
// Object kinds are not parsed here: references are resolved by whoever knows the scene.
// A content file's value, as the strict reader read it (engine/platform/json_reader.h).
std::optional<Value> valueFromJson(ValueKind kind, json::Value j, std::span<const std::string_view> enumNames,
                                   std::string& error);
// A scenario word: booleans yes/no/true/false/on/off/1/0; numbers; enum member names; vectors and
// colours as "x,y,z" or "x y z"; strings as written.
std::optional<Value> valueFromWord(ValueKind kind, std::string_view word,
                                   std::span<const std::string_view> enumNames, std::string& error);
std::optional<bool> parseBool(std::string_view word);
// Numbers compare with an absolute tolerance of 0.001; objects by identity.
bool valuesEqual(const Value& a, const Value& b);
std::string toString(const Value& v, std::span<const std::string_view> enumNames = {});

}  // namespace engine
