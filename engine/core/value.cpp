/*
 * Turns typed property values into text and back: JSON values and single command words are parsed
 * into a Value of a requested ValueKind, two Values are compared, and a Value is printed. The
 * caller supplies the kind and, for enums, the member names, so the input never decides its own
 * type. Both parsers return nullopt on bad input and fill the caller's error string, and leave
 * that string untouched on success. The small helpers in the anonymous namespace do the number,
 * list and name work for them. An enum travels as its index into the names list, and that same
 * list is needed to print it as a name again.
 */
#include "engine/core/value.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {

// Each phrase carries its own article because it is pasted into messages such as "expected a
// boolean" or "cannot read a list of strings from a word". Changing the wording here changes those
// errors.
std::string_view kindName(ValueKind k) {
    switch (k) {
        case ValueKind::None:
            return "nothing";
        case ValueKind::Bool:
            return "a boolean";
        case ValueKind::Int:
            return "an integer";
        case ValueKind::Float:
            return "a number";
        case ValueKind::String:
            return "a string";
        case ValueKind::Vec3:
            return "a vector [x, y, z]";
        case ValueKind::Color:
            return "a colour [r, g, b, a]";
        case ValueKind::ColorList:
            return "a list of colours";
        case ValueKind::FloatList:
            return "a list of numbers";
        case ValueKind::Enum:
            return "a member name";
        case ValueKind::Object:
            return "an object reference \"#id\"";
        case ValueKind::ObjectList:
            return "a list of object references";
        case ValueKind::StringList:
            return "a list of strings";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a newly added kind.
    return "?";
}

namespace {

// On a non-number `out` stays untouched, while a non-finite number has already been stored in it
// when the call returns false. Callers therefore read `out` only after true.
bool finiteNumber(json::Value j, double& out, std::string& error) {
    if (!j.isNumber()) {
        error = "expected a number";
        return false;
    }
    out = j.asNumber();
    if (!std::isfinite(out)) {
        error = "number is not finite";
        return false;
    }
    return true;
}

// `out` must have room for N floats in a row. The array length must match N exactly, and a failure
// partway leaves the earlier elements written, so callers drop the target when this returns false.
template <int N>
bool floats(json::Value j, float* out, std::string& error) {
    if (!j.isArray() || j.size() != N) {
        error = fmt::format("expected an array of {} numbers", N);
        return false;
    }
    int i = 0;
    for (json::Value e : j) {
        double d;
        if (!finiteNumber(e, d, error)) {
            // The inner message is wrapped, not replaced. Within a colour list the caller wraps it
            // again, giving for example "element 2: element 1: expected a number", counted from
            // zero.
            error = fmt::format("element {}: {}", i, error);
            return false;
        }
        out[i++] = static_cast<float>(d);
    }
    return true;
}

// The match is exact and case-sensitive, and the first of two equal names wins. The returned
// position is what an Enum value stores.
std::optional<int64_t> enumIndex(std::string_view name, std::span<const std::string_view> names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int64_t>(i);
    return std::nullopt;
}

std::string memberList(std::span<const std::string_view> names) {
    std::string s;
    for (auto n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// The whole word has to be consumed: "12px" stops at 'p' and is refused, as are an empty word and
// a number out of double's range. from_chars also reads "inf" and "nan", which is why the finite
// check follows.
std::optional<double> parseNumber(std::string_view w) {
    double d = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
    if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Commas, spaces and parentheses separate, so "(1, 2,3)" gives "1", "2", "3", and "1,,2" gives two
// parts with no empty one between. The parts are views into `w` and live no longer than its
// characters.
std::vector<std::string_view> splitNumbers(std::string_view w) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < w.size()) {
        while (i < w.size() && (w[i] == ',' || w[i] == ' ' || w[i] == '(' || w[i] == ')')) ++i;
        size_t j = i;
        while (j < w.size() && w[j] != ',' && w[j] != ' ' && w[j] != ')') ++j;
        // False only when separators ended the word and nothing follows them; otherwise `j` moved
        // past at least one character, so the loop always advances.
        if (j > i) parts.push_back(w.substr(i, j - i));
        i = j;
    }
    return parts;
}

// Whole numbers print without a fraction or exponent, so 3.0 becomes "3" and 1234567 keeps all its
// digits; others are cut to four significant digits, so 3.14159 becomes "3.142".
std::string num(double d) {
    // The 1e15 bound keeps the cast inside int64 range. It also turns infinity away, and NaN fails
    // the first test, so both reach the general format below.
    if (d == std::floor(d) && std::abs(d) < 1e15) return fmt::format("{}", static_cast<int64_t>(d));
    return fmt::format("{:.4g}", d);
}

}  // namespace

// Only these lowercase spellings count: "Yes" or "TRUE" gives nullopt, which the caller reports.
std::optional<bool> parseBool(std::string_view w) {
    if (w == "yes" || w == "true" || w == "on" || w == "1") return true;
    if (w == "no" || w == "false" || w == "off" || w == "0") return false;
    return std::nullopt;
}

// A case that breaks out of the switch gets the generic "expected ..." message at the end; a case
// with something more precise to say sets `error` and returns itself. `names` matters only for
// Enum.
std::optional<Value> valueFromJson(ValueKind kind, json::Value j, std::span<const std::string_view> names,
                                   std::string& error) {
    double d;
    switch (kind) {
        case ValueKind::Bool:
            if (!j.isBool()) break;
            return Value{kind, j.asBool()};
        case ValueKind::Int:
            // The JSON type decides, not the value: a number typed Float is refused here even when
            // it is whole, whereas valueFromWord accepts "3.0" as 3.
            if (j.type() != json::Type::Int) {
                if (j.type() == json::Type::Float) {
                    error = "expected an integer, got a fraction";
                    return std::nullopt;
                }
                break;
            }
            return Value{kind, j.asInteger()};
        case ValueKind::Float:
            if (!finiteNumber(j, d, error)) return std::nullopt;
            return Value{kind, d};
        case ValueKind::String:
            if (!j.isString()) break;
            return Value{kind, std::string(j.asString())};
        case ValueKind::Vec3: {
            glm::vec3 v;
            // Works because glm keeps x, y and z next to each other, so the address of x serves as
            // an array of three. The colour cases do the same with four.
            if (!floats<3>(j, &v.x, error)) return std::nullopt;
            return Value{kind, v};
        }
        case ValueKind::Color: {
            Color c;
            if (!floats<4>(j, &c.x, error)) return std::nullopt;
            return Value{kind, c};
        }
        // JSON nests one array of four numbers per colour, unlike the word form, which is a flat
        // run of numbers.
        case ValueKind::ColorList: {
            if (!j.isArray()) break;
            std::vector<Color> list;
            list.reserve(j.size());
            size_t i = 0;
            for (json::Value e : j) {
                Color c;
                if (!floats<4>(e, &c.x, error)) {
                    error = fmt::format("element {}: {}", i, error);
                    return std::nullopt;
                }
                list.push_back(c);
                ++i;
            }
            return Value{kind, std::move(list)};
        }
        case ValueKind::FloatList: {
            if (!j.isArray()) break;
            std::vector<float> list;
            list.reserve(j.size());
            size_t i = 0;
            for (json::Value e : j) {
                if (!finiteNumber(e, d, error)) {
                    error = fmt::format("element {}: {}", i, error);
                    return std::nullopt;
                }
                list.push_back(static_cast<float>(d));
                ++i;
            }
            return Value{kind, std::move(list)};
        }
        case ValueKind::StringList: {
            if (!j.isArray()) break;
            std::vector<std::string> list;
            list.reserve(j.size());
            size_t i = 0;
            for (json::Value e : j) {
                if (!e.isString()) {
                    error = fmt::format("element {}: expected a string", i);
                    return std::nullopt;
                }
                list.emplace_back(e.asString());
                ++i;
            }
            return Value{kind, std::move(list)};
        }
        // JSON names a member by its string only. A number breaks out to "expected a member name",
        // although valueFromWord takes an index.
        case ValueKind::Enum:
            if (j.isString()) {
                if (auto i = enumIndex(j.asString(), names)) return Value{kind, *i};
                error = fmt::format("unknown member \"{}\" (one of: {})", j.asString(), memberList(names));
                return std::nullopt;
            }
            break;
        // An object reference can't be resolved from the JSON alone, since no object store is at
        // hand here.
        case ValueKind::None:
        case ValueKind::Object:
        case ValueKind::ObjectList:
            error = "references are resolved by the scene loader";
            return std::nullopt;
    }
    error = fmt::format("expected {}", kindName(kind));
    return std::nullopt;
}

// Follows the same contract as valueFromJson for one word of text, but is more lenient: booleans
// have several spellings, and enum members may be given by index.
std::optional<Value> valueFromWord(ValueKind kind, std::string_view w,
                                   std::span<const std::string_view> names, std::string& error) {
    switch (kind) {
        case ValueKind::Bool:
            if (auto b = parseBool(w)) return Value{kind, *b};
            error = fmt::format("\"{}\" is not a boolean (yes/no/true/false/on/off/1/0)", w);
            return std::nullopt;
        case ValueKind::Int:
            // Read as a number first and then required to be whole, so "3.0" and "1e3" pass as 3
            // and 1000 while "3.5" fails.
            if (auto d = parseNumber(w); d && *d == std::floor(*d))
                return Value{kind, static_cast<int64_t>(*d)};
            error = fmt::format("\"{}\" is not an integer", w);
            return std::nullopt;
        case ValueKind::Float:
            if (auto d = parseNumber(w)) return Value{kind, *d};
            error = fmt::format("\"{}\" is not a number", w);
            return std::nullopt;
        case ValueKind::String:
            return Value{kind, std::string(w)};
        case ValueKind::StringList: {
            // "a,b,c": commas part the entries; an empty word is an empty list.
            std::vector<std::string> list;
            size_t i = 0;
            // `i <= w.size()` rather than `<` keeps a trailing empty entry: for "a," the second
            // pass starts at 2, equal to the size, and adds "". The next start is 3, which ends
            // the loop.
            while (!w.empty() && i <= w.size()) {
                size_t j = w.find(',', i);
                if (j == std::string_view::npos) j = w.size();
                list.emplace_back(w.substr(i, j - i));
                i = j + 1;
            }
            return Value{kind, list};
        }
        case ValueKind::Enum:
            // Names are tried before numbers, so a member whose name is itself a number is found
            // by that name.
            if (auto i = enumIndex(w, names)) return Value{kind, *i};
            // The range test keeps the index within `names`: with three members "2" is accepted,
            // while "3" and "-1" fall through to the error.
            if (auto d = parseNumber(w); d && *d >= 0 && *d < static_cast<double>(names.size()))
                return Value{kind, static_cast<int64_t>(*d)};
            error = fmt::format("\"{}\" is not one of: {}", w, memberList(names));
            return std::nullopt;
        case ValueKind::Vec3:
        case ValueKind::Color:
        case ValueKind::ColorList:
        // These four kinds share one flat list of numbers, and the count then decides whether it
        // fits the kind.
        case ValueKind::FloatList: {
            auto parts = splitNumbers(w);
            std::vector<float> fs;
            for (auto p : parts) {
                auto d = parseNumber(p);
                if (!d) {
                    error = fmt::format("\"{}\" is not a number", p);
                    return std::nullopt;
                }
                fs.push_back(static_cast<float>(*d));
            }
            // Takes any count, so a word without numbers gives an empty list.
            if (kind == ValueKind::FloatList) return Value{kind, fs};
            if (kind == ValueKind::Vec3 && fs.size() == 3) return Value{kind, glm::vec3(fs[0], fs[1], fs[2])};
            if (kind == ValueKind::Color && fs.size() == 4)
                return Value{kind, Color(fs[0], fs[1], fs[2], fs[3])};
            // Every four numbers make one colour: eight give two, six are refused, and none gives
            // an empty list. The multiple of four also keeps `i + 3` in bounds below.
            if (kind == ValueKind::ColorList && fs.size() % 4 == 0) {
                std::vector<Color> cs;
                for (size_t i = 0; i < fs.size(); i += 4)
                    cs.emplace_back(fs[i], fs[i + 1], fs[i + 2], fs[i + 3]);
                return Value{kind, cs};
            }
            // Reached when the numbers parsed but their count is wrong: "1,2" read as a Vec3
            // reports that it is not a vector [x, y, z].
            error = fmt::format("\"{}\" is not {}", w, kindName(kind));
            return std::nullopt;
        }
        case ValueKind::None:
        case ValueKind::Object:
        case ValueKind::ObjectList:
            break;
    }
    error = fmt::format("cannot read {} from a word", kindName(kind));
    return std::nullopt;
}

// Fractional values count as equal within 0.001 per component, so 1 and 1.0005 match and 1 and
// 1.002 don't. This is not transitive (0 matches 0.001, 0.001 matches 0.002, 0 doesn't match
// 0.002), so it can't serve for sorting or as a key comparison.
bool valuesEqual(const Value& a, const Value& b) {
    constexpr double tol = 0.001;
    // The extra 1e-9 absorbs rounding in the subtraction when the difference is meant to be
    // exactly the tolerance. NaN is near nothing, itself included.
    auto near = [](double x, double y) { return std::abs(x - y) <= tol + 1e-9; };
    if (a.kind != b.kind) {
        // Integers and numbers compare by value.
        auto asNum = [](const Value& v) -> std::optional<double> {
            // An enum takes part by its index, so Enum 2 equals Int 2 and also Float 2.0005.
            if (v.kind == ValueKind::Int || v.kind == ValueKind::Enum) return static_cast<double>(v.asInt());
            if (v.kind == ValueKind::Float) return v.asFloat();
            return std::nullopt;
        };
        auto x = asNum(a), y = asNum(b);
        // A kind without a numeric reading makes the pair unequal: Bool true doesn't equal Int 1.
        return x && y && near(*x, *y);
    }
    switch (a.kind) {
        case ValueKind::Float:
            return near(a.asFloat(), b.asFloat());
        case ValueKind::Vec3: {
            auto x = std::get<glm::vec3>(a.data), y = std::get<glm::vec3>(b.data);
            return near(x.x, y.x) && near(x.y, y.y) && near(x.z, y.z);
        }
        case ValueKind::Color: {
            auto x = std::get<Color>(a.data), y = std::get<Color>(b.data);
            for (int i = 0; i < 4; ++i)
                if (!near(x[i], y[i])) return false;
            return true;
        }
        case ValueKind::ColorList: {
            auto& x = std::get<std::vector<Color>>(a.data);
            auto& y = std::get<std::vector<Color>>(b.data);
            // The sizes must agree first, because the loop indexes `y` by the length of `x`.
            if (x.size() != y.size()) return false;
            for (size_t k = 0; k < x.size(); ++k)
                for (int i = 0; i < 4; ++i)
                    if (!near(x[k][i], y[k][i])) return false;
            return true;
        }
        case ValueKind::FloatList: {
            auto& x = std::get<std::vector<float>>(a.data);
            auto& y = std::get<std::vector<float>>(b.data);
            if (x.size() != y.size()) return false;
            for (size_t k = 0; k < x.size(); ++k)
                if (!near(x[k], y[k])) return false;
            return true;
        }
        // The remaining kinds compare exactly. Two Ints thus compare as integers, without the
        // tolerance used when an Int meets a Float.
        default:
            return a.data == b.data;
    }
}

// Numbers pass through `num`, so the text is a shortened form and not an exact copy of the value.
// `names` is used for Enum alone.
std::string toString(const Value& v, std::span<const std::string_view> names) {
    switch (v.kind) {
        case ValueKind::None:
            return "";
        case ValueKind::Bool:
            return v.asBool() ? "true" : "false";
        case ValueKind::Int:
            return fmt::format("{}", v.asInt());
        case ValueKind::Float:
            return num(v.asFloat());
        case ValueKind::String:
            return v.asString();
        case ValueKind::Enum: {
            auto i = v.asInt();
            // An index outside `names`, or any index when the list is empty, prints as the plain
            // number.
            if (i >= 0 && static_cast<size_t>(i) < names.size()) return std::string(names[i]);
            return fmt::format("{}", i);
        }
        case ValueKind::Vec3: {
            auto x = std::get<glm::vec3>(v.data);
            return fmt::format("{},{},{}", num(x.x), num(x.y), num(x.z));
        }
        case ValueKind::Color: {
            auto x = std::get<Color>(v.data);
            return fmt::format("{},{},{},{}", num(x.x), num(x.y), num(x.z), num(x.w));
        }
        case ValueKind::ColorList: {
            std::string s;
            // A space parts the colours because each one already contains commas: red and green
            // print as "[1,0,0,1 0,1,0,1]".
            for (auto& c : std::get<std::vector<Color>>(v.data))
                s += (s.empty() ? "" : " ") + toString(Value{ValueKind::Color, c});
            return "[" + s + "]";
        }
        case ValueKind::FloatList: {
            std::string s;
            for (float f : std::get<std::vector<float>>(v.data)) s += (s.empty() ? "" : ",") + num(f);
            return "[" + s + "]";
        }
        case ValueKind::Object: {
            auto o = std::get<GameObject>(v.data);
            // The name is asked for only once the handle is known to be non-empty and alive; a
            // handle whose object has gone prints as "(destroyed)", distinct from "none".
            return o.empty() ? "none" : (o.alive() ? o.name() : "(destroyed)");
        }
        case ValueKind::ObjectList: {
            std::string s;
            // Goes through the single-object case, so empty and destroyed entries keep their place
            // in the list as "none" and "(destroyed)".
            for (auto o : std::get<std::vector<GameObject>>(v.data))
                s += (s.empty() ? "" : ",") + toString(Value{ValueKind::Object, o});
            return "[" + s + "]";
        }
        case ValueKind::StringList: {
            std::string s;
            for (auto& e : std::get<std::vector<std::string>>(v.data)) s += (s.empty() ? "" : ",") + e;
            return "[" + s + "]";
        }
    }
    return "";
}

}  // namespace engine
