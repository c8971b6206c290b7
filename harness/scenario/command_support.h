/*
 * Helpers with which the scenario commands read their words, look things up in a session, compare
 * values and put the results into text. A typical check splits a word into a property name, picks
 * a list element if an index was given, and hands the value to a comparison that reports wanted
 * and found through the session's expect. Lookups that find nothing mostly throw a CommandError
 * naming what was missing, while a failed comparison goes through expect. The functions keep no
 * state of their own.
 */
#pragma once
// What the scenario language's core commands share (commands.cpp, expect_commands.cpp): reading their
// words, comparing values, showing what was found.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/object_store_internal.h"
#include "engine/kits/analytics/analytics.h"
#include "engine/physics/collider.h"
#include "harness/scenario/matching.h"
#include "harness/scenario/session.h"

namespace patrol::support {

using engine::GameObject;
using engine::Value;
using engine::ValueKind;

// Goes through the engine's own text form, so a number in a message looks the same as a field
// value printed by expectValue.
inline std::string num(double d) {
    return engine::toString(Value{ValueKind::Float, d});
}
inline std::string yesNo(bool b) {
    return b ? "yes" : "no";
}
inline std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Callers may use info without a test, as a build that registered no shared state ends here with
// an error.
inline const engine::Registry::SharedState& sharedState(Session& s) {
    const auto& shared = s.registry().sharedState();
    if (!shared.info) throw CommandError("no shared game state in this build");
    return shared;
}

inline const engine::FieldInfo& sharedField(Session& s, const std::string& name) {
    const auto& shared = sharedState(s);
    const engine::FieldInfo* f = shared.info->field(name);
    if (!f) throw CommandError(fmt::format("{} has no field \"{}\"", shared.info->name, name));
    return *f;
}

// "Kind.property" or "Kind.property[k]".
struct PropertyName {
    std::string kind, property;
    // Empty when the word had no brackets, which is different from index 0.
    std::optional<size_t> index;
};

inline PropertyName splitProperty(Command& cmd, const std::string& word) {
    // The first dot splits the word, so later dots stay in the property: "A.b.c" gives kind "A"
    // and property "b.c". Both sides must have at least one character.
    size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
        cmd.usageError(fmt::format("\"{}\" must read KIND.PROPERTY", word));
    PropertyName p{word.substr(0, dot), word.substr(dot + 1), std::nullopt};
    if (p.property.ends_with(']')) {
        // For "list[2]" the bracket is at 4 and the size is 7, so one character, "2", is cut out
        // and the property shrinks to "list". A missing bracket, "[]" and "[-1]" all end in the
        // usage error, since only digits pass.
        size_t open = p.property.rfind('[');
        std::string k =
            open == std::string::npos ? "" : p.property.substr(open + 1, p.property.size() - open - 2);
        if (k.empty() || k.find_first_not_of("0123456789") != std::string::npos)
            cmd.usageError(fmt::format("\"{}\": the index must be a whole number", word));
        p.index = std::stoul(k);
        p.property.resize(open);
    }
    return p;
}

// An element of a list value, as a value of its own.
inline Value element(const Value& list, size_t k, const std::string& what) {
    // Builds the error and leaves the throw to the caller. Indexes count from zero: of 3 elements,
    // [2] is the last and [3] is refused.
    auto past = [&](size_t n) {
        return CommandError(fmt::format("{} has {} elements; [{}] is past the end", what, n, k));
    };
    switch (list.kind) {
        case ValueKind::ObjectList: {
            auto& v = std::get<std::vector<GameObject>>(list.data);
            if (k >= v.size()) throw past(v.size());
            return Value{ValueKind::Object, v[k]};
        }
        case ValueKind::FloatList: {
            auto& v = std::get<std::vector<float>>(list.data);
            if (k >= v.size()) throw past(v.size());
            // Widened because a Float value carries a double, as num() also builds it.
            return Value{ValueKind::Float, static_cast<double>(v[k])};
        }
        case ValueKind::ColorList: {
            auto& v = std::get<std::vector<engine::Color>>(list.data);
            if (k >= v.size()) throw past(v.size());
            return Value{ValueKind::Color, v[k]};
        }
        default:
            throw CommandError(fmt::format("{} is not a list: drop the [{}]", what, k));
    }
}

// Compares a field's value with the words of an expectation; objects by name, "none" for empty.
inline void expectValue(Session& s, const engine::FieldInfo& f, const Value& actual,
                        const std::string& word) {
    const auto names = f.enumNames;
    if (actual.kind == ValueKind::Object) {
        GameObject o = std::get<GameObject>(actual.data);
        std::string got = engine::toString(actual);
        // The word none is taken first, so an object that is really named "none" cannot be
        // expected by name. Any other word needs a live object with exactly that name.
        s.expect(word == "none" ? o.empty() : (o.alive() && o.name() == word), word, got);
        return;
    }
    // Bounds and ranges count only for numbers. For a string field, ">5" is ordinary text and
    // falls through to the exact comparison.
    if (NumberMatch::isBound(word) && (actual.kind == ValueKind::Int || actual.kind == ValueKind::Float)) {
        auto m = NumberMatch::parse(word);
        if (!m)
            throw CommandError(
                fmt::format("\"{}\" is no bound (>V, <V, >=V, <=V) or range from low to high (A..B)", word));
        double have = actual.kind == ValueKind::Int ? static_cast<double>(actual.asInt()) : actual.asFloat();
        s.expect(m->holds(have), m->text(), engine::toString(actual));
        return;
    }
    // The word is read as the field's own kind, enum names included, so that two values of one
    // kind are compared and not their spellings.
    Value expected = s.parseValue(actual.kind, names, word);
    // Quotes make an empty string or outer blanks visible in the message.
    std::string shown = actual.kind == ValueKind::String ? quoted(word) : engine::toString(expected, names);
    std::string got =
        actual.kind == ValueKind::String ? quoted(actual.asString()) : engine::toString(actual, names);
    s.expect(engine::valuesEqual(expected, actual), shown, got);
}

// X Y Z where any may be "*" (skipped), a number, a bound or a range.
using Axes = std::array<std::optional<NumberMatch>, 3>;

inline Axes axes(Command& cmd) {
    Axes out;
    const char* names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        if (cmd.peek() == "*") {
            // The star must be consumed here, or the next axis would see it again. Its entry stays
            // empty, which expectVector takes as no condition: "* >2 0..5" leaves X free.
            cmd.word(names[i]);
            continue;
        }
        out[i] = cmd.numberMatch(names[i]);
    }
    return out;
}

inline std::string showAxes(const Axes& a) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += (i ? " " : "") + (a[i] ? a[i]->text() : std::string("*"));
    return s;
}

inline std::string showVec(glm::vec3 v) {
    return fmt::format("{} {} {}", num(v.x), num(v.y), num(v.z));
}

inline void expectVector(Session& s, const Axes& want, glm::vec3 got) {
    // All the axes make one expectation, so a failure shows the whole vector. Three stars pass for
    // any vector.
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        if (want[i]) ok = ok && want[i]->holds(got[i]);
    s.expect(ok, showAxes(want), showVec(got));
}

// Ends the command's words with done(), so call it after every other word has been read.
inline bool worldFlag(Command& cmd) {
    auto w = cmd.optionalWord();
    if (w && *w != "world") cmd.usageError(fmt::format("\"{}\": the last word may only be world", *w));
    cmd.done();
    return w.has_value();
}

inline engine::Collider& colliderOf(Session& s, const std::string& name) {
    GameObject o = s.resolve(name);
    auto* c = o.tryGet<engine::Collider>();
    if (!c) throw CommandError(fmt::format("\"{}\" has no collider", name));
    return *c;
}

inline std::string describeObject(GameObject o) {
    std::string line = o.name();
    // Shows the object's own flag: a child that is off only because of its parent is not marked. A
    // full line reads like: Name (inactive) (persistent) [KindA, KindB (disabled)].
    auto& d = engine::ObjectInternal::data(o);
    if (!d.activeSelf) line += " (inactive)";
    if (d.persistent) line += " (persistent)";
    std::string comps;
    for (engine::Component* c : o.components())
        comps += (comps.empty() ? "" : ", ") + c->typeInfo().name + (c->enabled ? "" : " (disabled)");
    if (!comps.empty()) line += " [" + comps + "]";
    return line;
}

// Parents come before their children, each level indented by two more blanks; call it with depth 0
// for the top object.
inline void printTree(Session& s, GameObject o, int depth) {
    s.say(std::string(depth * 2, ' ') + describeObject(o));
    for (GameObject c : o.children()) printTree(s, c, depth + 1);
}

inline std::string prefValue(const engine::PrefEntry& e) {
    if (e.isFloat()) return num(std::get<float>(e.value));
    return fmt::format("{}", std::get<int>(e.value));
}

// The result points into the given vector, so it is valid only while that vector lives and is not
// changed. Null when the key is not stored.
inline const engine::PrefEntry* findPref(const std::vector<engine::PrefEntry>& entries,
                                         const std::string& key) {
    for (auto& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

// Two parameters read like: name: a = 1, b = 2.
inline std::string eventText(const engine::AnalyticsEvent& e) {
    std::string params;
    for (auto& [k, v] : e.parameters) params += fmt::format("{}{} = {}", params.empty() ? "" : ", ", k, v);
    return fmt::format("{}: {}", e.name, params.empty() ? "(no parameters)" : params);
}

// The most one time command may ask for: an hour of play at 60 frames per second. More is an endless run
// asked for by mistake (docs/scenarios.md).
inline constexpr int kMaxFrames = 216000;
// 3600 seconds at 60 frames per second are exactly the 216000 frames above. At 1000 frames per
// second they would be 3600000, so keeping to the seconds and the rate does not by itself keep to
// the frame limit.
inline constexpr double kMaxSeconds = 3600;
inline constexpr int kMaxFps = 1000;

// Checks none of the limits above; the caller has to. A count of zero or less runs no frame, but
// app() is still called.
inline void runFrames(Session& s, long long n) {
    engine::World& w = s.app();
    for (long long i = 0; i < n; ++i) w.frame();
}

}  // namespace patrol::support
