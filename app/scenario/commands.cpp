// The commands of the scenario language that need nothing beyond the engine's core and platform.
#include <fmt/format.h>

#include <cmath>

#include "app/scenario/session.h"
#include "engine/kits/rig/rig.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/device.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/random.h"
#include "engine/scene/scene_manager.h"

namespace patrol {

namespace {

using engine::GameObject;
using engine::Value;
using engine::ValueKind;

// Goes through the engine's own value printer, so a number in a message reads the same as a float
// field printed by "print state".
std::string num(double d) {
    return engine::toString(Value{ValueKind::Float, d});
}
std::string yesNo(bool b) {
    return b ? "yes" : "no";
}
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Throws when the program registered no shared state, so callers may use `info` without testing
// it. instance() is left to them, since the object should be fetched after ensureWorld().
const engine::Registry::SharedState& sharedState(Session& s) {
    const auto& shared = s.registry().sharedState();
    if (!shared.info) throw CommandError("no shared game state in this build");
    return shared;
}

// The reference points into the registry's type description, not at the state's current value;
// get() and set() reach the value through the instance.
const engine::FieldInfo& sharedField(Session& s, const std::string& name) {
    const auto& shared = sharedState(s);
    const engine::FieldInfo* f = shared.info->field(name);
    if (!f) throw CommandError(fmt::format("{} has no field \"{}\"", shared.info->name, name));
    return *f;
}

// "Kind.property" or "Kind.property[k]".
struct PropertyName {
    std::string kind, property;
    // Empty when the word has no [k], which is different from [0].
    std::optional<size_t> index;
};

// Splits at the first dot, then takes an index off the end. For "Kind.items[12]" the property
// starts as "items[12]", 9 characters with the bracket at 5, so the index text is the 9 - 5 - 2 =
// 2 characters from 6 on, "12", and resize(5) leaves "items". The steps after usageError() count
// on it not returning.
PropertyName splitProperty(Command& cmd, const std::string& word) {
    size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
        cmd.usageError(fmt::format("\"{}\" must read KIND.PROPERTY", word));
    PropertyName p{word.substr(0, dot), word.substr(dot + 1), std::nullopt};
    if (p.property.ends_with(']')) {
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
Value element(const Value& list, size_t k, const std::string& what) {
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
void expectValue(Session& s, const engine::FieldInfo& f, const Value& actual, const std::string& word) {
    const auto names = f.enumNames;
    // Objects compare by name, so another live object with the same name passes too. A destroyed
    // one does not match a name, because alive() is asked before name().
    if (actual.kind == ValueKind::Object) {
        GameObject o = std::get<GameObject>(actual.data);
        std::string got = engine::toString(actual);
        s.expect(word == "none" ? o.empty() : (o.alive() && o.name() == word), word, got);
        return;
    }
    // Bounds and ranges are for numbers; a string field compares with ">5" as plain text. A word
    // that looks like a bound but does not parse is an error in the script, not a failed
    // expectation.
    if (NumberMatch::isBound(word) && (actual.kind == ValueKind::Int || actual.kind == ValueKind::Float)) {
        auto m = NumberMatch::parse(word);
        if (!m)
            throw CommandError(
                fmt::format("\"{}\" is no bound (>V, <V, >=V, <=V) or range from low to high (A..B)", word));
        double have = actual.kind == ValueKind::Int ? static_cast<double>(actual.asInt()) : actual.asFloat();
        s.expect(m->holds(have), m->text(), engine::toString(actual));
        return;
    }
    // Parsed as the kind of `actual` and not of the field: for an element such as [2] of a float
    // list the field's kind would still be the list.
    Value expected = s.parseValue(actual.kind, names, word);
    std::string shown = actual.kind == ValueKind::String ? quoted(word) : engine::toString(expected, names);
    std::string got =
        actual.kind == ValueKind::String ? quoted(actual.asString()) : engine::toString(actual, names);
    s.expect(engine::valuesEqual(expected, actual), shown, got);
}

// X Y Z where any may be "*" (skipped), a number, a bound or a range.
using Axes = std::array<std::optional<NumberMatch>, 3>;

// An axis written as "*" stays empty in the result. peek() looks without taking, so the star has
// to be taken with word() or the next axis would read it again. "* 2 >0" gives no test for X, 2
// for Y and a bound for Z.
Axes axes(Command& cmd) {
    Axes out;
    const char* names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        if (cmd.peek() == "*") {
            cmd.word(names[i]);
            continue;
        }
        out[i] = cmd.numberMatch(names[i]);
    }
    return out;
}

std::string showAxes(const Axes& a) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += (i ? " " : "") + (a[i] ? a[i]->text() : std::string("*"));
    return s;
}

std::string showVec(glm::vec3 v) {
    return fmt::format("{} {} {}", num(v.x), num(v.y), num(v.z));
}

// An empty axis adds no condition, so three stars pass at any position. The message shows the
// whole vector, with "*" for the axes left out.
void expectVector(Session& s, const Axes& want, glm::vec3 got) {
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        if (want[i]) ok = ok && want[i]->holds(got[i]);
    s.expect(ok, showAxes(want), showVec(got));
}

// Reads the last word and closes the line with done(), so it has to come after the other
// arguments. A word other than "world" is a usage error, which catches a misspelling that would
// otherwise test local coordinates.
bool worldFlag(Command& cmd) {
    auto w = cmd.optionalWord();
    if (w && *w != "world") cmd.usageError(fmt::format("\"{}\": the last word may only be world", *w));
    cmd.done();
    return w.has_value();
}

engine::Collider& colliderOf(Session& s, const std::string& name) {
    GameObject o = s.resolve(name);
    auto* c = o.tryGet<engine::Collider>();
    if (!c) throw CommandError(fmt::format("\"{}\" has no collider", name));
    return *c;
}

// Gives lines such as "Door (inactive) [Collider, Animation (disabled)]". The flag shown is the
// object's own, so a child under an inactive parent is not marked.
std::string describeObject(GameObject o) {
    std::string line = o.name();
    auto& d = o.data();
    if (!d.activeSelf) line += " (inactive)";
    if (d.persistent) line += " (persistent)";
    std::string comps;
    for (engine::Component* c : o.components())
        comps += (comps.empty() ? "" : ", ") + c->typeInfo().name + (c->enabled ? "" : " (disabled)");
    if (!comps.empty()) line += " [" + comps + "]";
    return line;
}

void printTree(Session& s, GameObject o, int depth) {
    s.say(std::string(depth * 2, ' ') + describeObject(o));
    for (GameObject c : o.children()) printTree(s, c, depth + 1);
}

std::string prefValue(const engine::PrefEntry& e) {
    if (e.isFloat()) return num(std::get<float>(e.value));
    return fmt::format("{}", std::get<int>(e.value));
}

// The pointer leads into `entries`, so the caller keeps that vector in a variable while it uses
// the result; null means the key is not stored.
const engine::PrefEntry* findPref(const std::vector<engine::PrefEntry>& entries, const std::string& key) {
    for (auto& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

std::string eventText(const engine::AnalyticsEvent& e) {
    std::string params;
    for (auto& [k, v] : e.parameters) params += fmt::format("{}{} = {}", params.empty() ? "" : ", ", k, v);
    return fmt::format("{}: {}", e.name, params.empty() ? "(no parameters)" : params);
}

// The most one time command may ask for: an hour of play at 60 frames per second. More is an endless run
// asked for by mistake (docs/scenarios.md).
constexpr int kMaxFrames = 216000;
// 3600 s at 60 frames per second is exactly kMaxFrames, so at that rate both limits of "run" meet;
// at higher rates the frame limit bites first.
constexpr double kMaxSeconds = 3600;
constexpr int kMaxFps = 1000;

void runFrames(Session& s, long long n) {
    engine::World& w = s.app();
    for (long long i = 0; i < n; ++i) w.frame();
}

}  // namespace

// Registers each command under its name, which may be several words, with the usage text and a
// handler. A handler reads its words from the Command first and acts afterwards, so a malformed
// line is refused before it changes the run. CommandError reports a line that cannot be carried
// out, usageError() one that is badly written, and expect() takes the outcome of a check with the
// wanted and the found text.
void Session::installCore() {
    // ---- setting up ---------------------------------------------------------------------------------
    define("prefs clear", "prefs clear", [](Session& s, Command& c) {
        c.done();
        s.prefs().deleteAll();
    });
    define("pref", "pref KEY INT | pref KEY delete", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        // Looked at before the integer is read, or "delete" would be taken for a bad number.
        if (c.peek() == "delete") {
            c.word("delete");
            c.done();
            s.prefs().deleteKey(key);
            return;
        }
        int v = c.integer("the value");
        c.done();
        s.prefs().setInt(key, v);
    });
    define("preff", "preff KEY FLOAT", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        double v = c.number("the value");
        c.done();
        s.prefs().setFloat(key, static_cast<float>(v));
    });
    define("online", "online carrier|local|off", [](Session& s, Command& c) {
        // choice() gives the word's place in this list, and the test below maps 0, 1 and 2 to the
        // three values, so the two have to stay in the same order.
        size_t i = c.choice("the network", {"carrier", "local", "off"});
        c.done();
        using R = engine::Reachability;
        s.setReachability(i == 0   ? R::ReachableViaCarrierDataNetwork
                          : i == 1 ? R::ReachableViaLocalAreaNetwork
                                   : R::NotReachable);
    });
    define("seed", "seed N", [](Session& s, Command& c) {
        // Read as a double because the largest seed, 4294967295, does not fit an int, while a
        // double holds it exactly. The floor test below refuses 1.5.
        double n = c.number("N");
        c.done();
        if (n < 0 || n != std::floor(n) || n > 4294967295.0)
            c.usageError("N must be a whole number from 0 to 4294967295");
        s.setSeed(static_cast<uint32_t>(n));
    });
    define("random", "random N [N ...]", [](Session& s, Command& c) {
        std::vector<int> values{c.integer("N")};
        while (c.more()) values.push_back(c.integer("N"));
        s.forceRandom(std::move(values));
    });
    define("fps", "fps N", [](Session& s, Command& c) {
        int n = c.integer("N");
        c.done();
        if (n < 1 || n > kMaxFps) c.usageError(fmt::format("N must be from 1 to {}", kMaxFps));
        s.setFrameRate(n);
    });
    define("state", "state FIELD VALUE", [](Session& s, Command& c) {
        const engine::FieldInfo& f = sharedField(s, c.word("FIELD"));
        std::string word = c.rest("VALUE");
        if (!f.set) throw CommandError(fmt::format("{} cannot be written", f.name));
        Value v = s.parseValue(f.kind, f.enumNames, word);  // an object name needs the running app
        s.ensureWorld();                                     // the shared state belongs to the run
        // The instance is fetched after ensureWorld() and not kept from earlier, since the state
        // belongs to the run that call provides.
        f.set(sharedState(s).instance(), v);
    });

    // ---- driving ------------------------------------------------------------------------------------
    define("start", "start [INDEX]", [](Session& s, Command& c) {
        int index = c.more() ? c.integer("INDEX") : 0;
        c.done();
        s.startApp(index);
    });
    define("load", "load INDEX", [](Session& s, Command& c) {
        int index = c.integer("INDEX");
        c.done();
        // Puts in a request and runs no frame, so a script follows with "frames" to see the new
        // scene.
        s.app().scenes().requestLoad(index);
    });
    define("restart", "restart", [](Session& s, Command& c) {
        c.done();
        // Ends the run without starting another. "state" lines may come next to prepare the
        // following run before "start".
        s.endRun();
    });
    define("frames", "frames N", [](Session& s, Command& c) {
        int n = c.integer("N");
        c.done();
        if (n < 0 || n > kMaxFrames)
            c.usageError(fmt::format("N must be from 0 to {} (an hour at 60 frames per second)", kMaxFrames));
        runFrames(s, n);
    });
    define("run", "run SECONDS", [](Session& s, Command& c) {
        double secs = c.number("SECONDS");
        c.done();
        // Written as a negated "in range" so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(secs >= 0 && secs <= kMaxSeconds)) c.usageError(fmt::format("SECONDS must be from 0 to {:g}", kMaxSeconds));
        // Rounded to the nearest frame and not cut off: 0.29 s at 100 frames per second computes
        // to just under 29 and would lose a frame by truncation.
        const long long frames = std::llround(secs * s.frameRate());
        // Needed besides the limit on seconds: 300 s passes that one, but at 1000 frames per
        // second it makes 300,000 frames.
        if (frames > kMaxFrames)
            c.usageError(fmt::format("{:g} s at {} frames per second is {} frames; one command runs at most {}", secs,
                                     s.frameRate(), frames, kMaxFrames));
        runFrames(s, frames);
    });
    define("call", "call NAME OPERATION [ARG]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string op = c.word("OPERATION");
        std::optional<std::string> argWord;
        if (c.more()) argWord = c.rest("ARG");
        engine::World& w = s.app();
        GameObject o = s.resolve(name);
        // Ids instead of pointers, gathered before the first call: an operation may destroy
        // components or change the object's list while it runs.
        std::vector<engine::SlotId> receivers;
        const engine::OpInfo* info = nullptr;
        // Several behaviours on one object may have the operation, and the call goes to them in
        // component order. The first one found decides what argument is expected.
        for (engine::Component* comp : o.components())
            if (comp->typeInfo().isBehaviour)
                if (const engine::OpInfo* found = comp->typeInfo().op(op)) {
                    if (!info) info = found;
                    receivers.push_back(comp->id());
                }
        if (!info) throw CommandError(fmt::format("no behaviour on \"{}\" has an operation {}", name, op));
        std::optional<Value> arg;
        if (info->arg == ValueKind::None && argWord)
            throw CommandError(fmt::format("{} takes no argument", op));
        if (info->arg != ValueKind::None) {
            if (!argWord)
                throw CommandError(fmt::format("{} needs an argument ({})", op, engine::kindName(info->arg)));
            arg = s.parseValue(info->arg, info->enumNames, *argWord);
        }
        // Looked up by id again before the call, so a receiver that an earlier call destroyed is
        // skipped. The argument was parsed once, and the receivers share the same value.
        for (engine::SlotId id : receivers)
            if (engine::Component* comp = w.objects().component(id))
                w.objects().callOperation(*comp, op, arg ? &*arg : nullptr, op);
    });
    // Raises the trigger event by hand: nothing here asks whether the two objects touch. This
    // command does not ask NAME for a collider; OTHER must have one, as that is what physics is
    // handed.
    define("trigger-enter", "trigger-enter NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        engine::Collider& other = colliderOf(s, c.word("OTHER"));
        c.done();
        s.app().physics().triggerEnter(target, other);
    });
    define("trigger-exit", "trigger-exit NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        engine::Collider& other = colliderOf(s, c.word("OTHER"));
        c.done();
        s.app().physics().triggerExit(target, other);
    });
    // Unlike the trigger commands, OTHER may be without a collider here; the hit then carries a
    // null one. The other members of the Collision keep their defaults, so a receiver learns just
    // who was hit.
    define("collide", "collide NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        GameObject other = s.resolve(c.word("OTHER"));
        c.done();
        engine::Collision hit;
        hit.gameObject = other;
        hit.collider = other.tryGet<engine::Collider>();
        s.app().physics().collisionEnter(target, hit);
    });
    define("damage", "damage NAME AMOUNT [TIMES]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        double amount = c.number("AMOUNT");
        int times = c.more() ? c.integer("TIMES") : 1;
        c.done();
        if (times < 0) c.usageError("TIMES must not be negative");
        engine::World& w = s.app();
        GameObject o = s.resolve(name);
        // Found once to report a missing handler before any damage is done. What is kept is its
        // id, as the pointer may not outlive the first hit.
        auto* handler = o.tryGet<engine::DamageHandler>();
        if (!handler) throw CommandError(fmt::format("\"{}\" has no damage handler", name));
        engine::SlotId id = handler->id();
        for (int i = 0; i < times; ++i) {
            // Each hit looks the handler up again: the one before may have destroyed it.
            auto* h = static_cast<engine::DamageHandler*>(w.objects().component(id));
            // Stops early when the handler is gone: TIMES 5 on something destroyed by the second
            // hit makes two calls.
            if (!h) break;
            w.objects().guarded(*h, "ApplyDamage", [&] { h->ApplyDamage(static_cast<float>(amount)); });
        }
    });
    define("key", "key KEY down|up", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        bool down = c.choice("the direction", {"down", "up"}) == 0;
        c.done();
        // Through the controls layer, as a keyboard: the key's bindings drive their actions.
        if (!s.app().input().controls().key(key, down)) {
            std::string names;
            for (auto n : engine::Controls::keyNames()) names += (names.empty() ? "" : ", ") + std::string(n);
            throw CommandError(fmt::format("unknown key \"{}\" (one of: {})", key, names));
        }
    });
    define("input", "input ACTION VALUE", [](Session& s, Command& c) {
        std::string name = c.word("ACTION");
        auto action = engine::Input::actionByName(name);
        if (!action) {
            std::string names;
            for (auto n : engine::Input::actionNames()) names += (names.empty() ? "" : ", ") + std::string(n);
            throw CommandError(fmt::format("unknown action \"{}\" (one of: {})", name, names));
        }
        const bool axis = engine::Input::isAxis(*action);
        std::string word = c.word("VALUE");
        c.done();
        std::optional<double> v;
        // Buttons also take the words parseBool() knows; for an axis that step is left out and the
        // word has to be a number.
        if (!axis)
            if (auto b = engine::parseBool(word)) v = *b ? 1.0 : 0.0;
        if (!v) {
            Command again({Word{word}}, 0, c.usage());
            v = again.number("VALUE");
        }
        // setAction() also judges the value: its false becomes the usage error, worded for an axis
        // or a button.
        if (!s.ensureWorld().input().setAction(*action, static_cast<float>(*v)))
            c.usageError(axis ? fmt::format("{} is an axis from -1 to 1, not {}", name, word)
                              : fmt::format("{} is a button: 0 or 1, not {}", name, word));
    });
    define("mark", "mark NAME", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        c.done();
        GameObject o = s.resolve(name);
        engine::Transform t = o.transform();
        // Stored under the word as written, which "expect moved" has to repeat; marking the same
        // word again replaces the earlier mark. Both positions are kept since a later check may
        // ask for either.
        s.marks()[name] = Session::Mark{o, t.localPosition(), t.position()};
    });
    // Not in the fixed contract: an addition for setting up a physical situation (a car behind another).
    // Puts the object at a world position, turned to a heading (degrees about the up axis), at rest.
    define("place", "place NAME X Y Z [HEADING]", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        glm::vec3 p;
        p.x = static_cast<float>(c.number("X"));
        p.y = static_cast<float>(c.number("Y"));
        p.z = static_cast<float>(c.number("Z"));
        // Without a heading the object turns to 0 and does not keep its old one; the
        // setEulerAngles() call also levels it.
        const float heading = c.more() ? static_cast<float>(c.number("HEADING")) : 0.f;
        c.done();
        o.transform().setPosition(p);
        o.transform().setEulerAngles({0.f, heading, 0.f});
        // A body still moving would carry its old speed on from the new place. An object without
        // one is just moved.
        if (auto* body = o.tryGet<engine::Rigidbody>()) {
            body->velocity = glm::vec3(0.f);
            body->angularVelocity = glm::vec3(0.f);
        }
    });
    define("log clear", "log clear", [](Session& s, Command& c) {
        c.done();
        s.clearLog();
    });

    // ---- printing -----------------------------------------------------------------------------------
    define("print tree", "print tree [NAME]", [](Session& s, Command& c) {
        auto name = c.optionalWord();
        c.done();
        engine::World& w = s.app();
        if (name) {
            printTree(s, s.resolve(*name), 0);
            return;
        }
        for (GameObject r : w.objects().roots()) printTree(s, r, 0);
    });
    define("print state", "print state", [](Session& s, Command& c) {
        c.done();
        const auto& shared = sharedState(s);
        s.ensureWorld();
        void* self = shared.instance();
        for (const engine::FieldInfo& f : shared.info->fields)
            s.say(fmt::format("{} = {}", f.name, engine::toString(f.get(self), f.enumNames)));
    });
    define("print prefs", "print prefs", [](Session& s, Command& c) {
        c.done();
        auto entries = s.prefs().entries();
        if (entries.empty()) s.say("(no stored settings)");
        for (auto& e : entries)
            s.say(fmt::format("{} = {} ({})", e.key, prefValue(e), e.isFloat() ? "float" : "int"));
    });
    define("print log", "print log", [](Session& s, Command& c) {
        c.done();
        for (auto& l : s.logRecord().lines())
            s.say(fmt::format("{}: {}", engine::levelName(l.level), l.text));
    });
    define("print events", "print events", [](Session& s, Command& c) {
        c.done();
        for (auto& e : s.analytics().delivered()) s.say(eventText(e));
    });
    define("events clear", "events clear", [](Session& s, Command& c) {
        c.done();
        s.analytics().clearDelivered();
    });

    // ---- checking -----------------------------------------------------------------------------------
    define("expect active", "expect active NAME yes|no", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        bool want = c.boolean("the flag");
        c.done();
        // Tests the object's own flag. One that is set passes "yes" even when a parent is
        // inactive.
        s.expect(o.activeSelf() == want, yesNo(want), yesNo(o.activeSelf()));
    });
    define("expect enabled", "expect enabled NAME KIND yes|no", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string kind = c.word("KIND");
        bool want = c.boolean("the flag");
        c.done();
        GameObject o = s.resolve(name);
        engine::Component* comp = s.componentOf(o, kind);
        // A missing component fails the check for both yes and no, with the absence as what was
        // found.
        if (!comp) {
            s.expect(false, yesNo(want), fmt::format("no {} on \"{}\"", kind, name));
            return;
        }
        s.expect(comp->enabled == want, yesNo(want), yesNo(comp->enabled));
    });
    define("expect prop", "expect prop NAME KIND.PROPERTY VALUE", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string propWord = c.word("KIND.PROPERTY");
        PropertyName p = splitProperty(c, propWord);
        std::string word = c.rest("VALUE");
        GameObject o = s.resolve(name);
        engine::Component* comp = s.componentOf(o, p.kind);
        const engine::TypeInfo* type = s.registry().find(p.kind);
        const engine::FieldInfo* f = type->field(p.property);
        // A property the type does not have is a mistake in the script and throws, with the known
        // names listed; this is settled before a missing component is reported. A component that
        // is absent is a failed check instead.
        if (!f) {
            std::string known;
            for (auto& fi : type->fields) known += (known.empty() ? "" : ", ") + fi.name;
            throw CommandError(
                fmt::format("{} has no property \"{}\" (it has: {})", p.kind, p.property, known));
        }
        if (!comp) {
            s.expect(false, word, fmt::format("no {} on \"{}\"", p.kind, name));
            return;
        }
        Value v = f->get(static_cast<const void*>(comp));
        if (p.index) v = element(v, *p.index, propWord);
        expectValue(s, *f, v, word);
    });
    // Not in the fixed contract: an addition for driving what the kits simulate (a vehicle's speed, say).
    define("set", "set NAME KIND.PROPERTY VALUE", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string propWord = c.word("KIND.PROPERTY");
        PropertyName p = splitProperty(c, propWord);
        std::string word = c.rest("VALUE");
        if (p.index) c.usageError("set takes a whole property, without [k]");
        GameObject o = s.resolve(name);
        engine::Component* comp = s.componentOf(o, p.kind);
        const engine::TypeInfo* type = s.registry().find(p.kind);
        const engine::FieldInfo* f = type->field(p.property);
        if (!f) throw CommandError(fmt::format("{} has no property \"{}\"", p.kind, p.property));
        // Throws where "expect prop" would record a failed check: there is nothing to write to, so
        // later lines would test a situation that was not set up.
        if (!comp) throw CommandError(fmt::format("no {} on \"{}\"", p.kind, name));
        // References are refused along with properties that have no setter, so this command cannot
        // make one object point at another.
        if (!f->set || f->isReference())
            throw CommandError(fmt::format("{}.{} cannot be set from a scenario", p.kind, p.property));
        f->set(comp, s.parseValue(f->kind, f->enumNames, word));
    });
    define("expect pos", "expect pos NAME X Y Z [world]", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        auto want = axes(c);
        bool world = worldFlag(c);
        expectVector(s, want, world ? o.transform().position() : o.transform().localPosition());
    });
    define("expect scale", "expect scale NAME X Y Z", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        auto want = axes(c);
        c.done();
        expectVector(s, want, o.transform().localScale());
    });
    define("expect rot", "expect rot NAME X Y Z [world]", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        auto want = axes(c);
        bool world = worldFlag(c);
        engine::Transform t = o.transform();
        glm::quat actual = world ? t.rotation() : t.localRotation();
        glm::vec3 euler = engine::eulerFromQuat(actual);
        // Exact angles compare as a rotation; a bound or range holds the angle as shown, in [0, 360).
        glm::vec3 target = euler;
        bool boundsHold = true;
        // Starting from the actual angles, an exact axis puts its wanted angle into `target` and
        // the others leave it as it is. With actual (10, 90, 0) and "* 45 *" the target is (10,
        // 45, 0), so X and Z add no difference of their own.
        for (int i = 0; i < 3; ++i) {
            if (!want[i]) continue;
            if (want[i]->op() == NumberMatch::Op::Near)
                target[i] = static_cast<float>(want[i]->value());
            else
                boundsHold = boundsHold && want[i]->holds(euler[i]);
        }
        // When just bounds and stars were given, `target` still equals the actual angles, so this
        // difference is close to 0 and boundsHold decides.
        float angle = engine::angleBetween(engine::quatFromEuler(target), actual);
        s.expect(boundsHold && angle <= 0.01f, showAxes(want), showVec(euler));
    });
    define("expect parent", "expect parent NAME PARENT", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        std::string parentName = c.word("PARENT");
        c.done();
        GameObject actual = o.parent();
        std::string got = actual.empty() ? "none" : actual.name();
        // Taken as a word of the language before the wanted parent is looked up, so a parent
        // actually named "none" cannot be asked for.
        if (parentName == "none") {
            s.expect(actual.empty(), "none", got);
            return;
        }
        GameObject want = s.resolve(parentName);
        // Compares the objects themselves; a different parent with the same name fails, although
        // the message then shows two equal names.
        s.expect(actual == want, parentName, got);
    });
    define("expect state", "expect state FIELD VALUE", [](Session& s, Command& c) {
        const engine::FieldInfo& f = sharedField(s, c.word("FIELD"));
        std::string word = c.rest("VALUE");
        s.ensureWorld();
        Value v = f.get(sharedState(s).instance());
        expectValue(s, f, v, word);
    });
    define("expect pref", "expect pref KEY VALUE | expect pref KEY absent", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        auto entries = s.prefs().entries();
        const engine::PrefEntry* e = findPref(entries, key);
        std::string got = e ? prefValue(*e) : "absent";
        if (c.peek() == "absent") {
            c.word("absent");
            c.done();
            s.expect(!e, "absent", got);
            return;
        }
        NumberMatch want = c.numberMatch("VALUE");
        c.done();
        double have = !e ? NAN : e->isFloat() ? std::get<float>(e->value) : std::get<int>(e->value);
        // `e` is tested first, so an absent key fails whatever the bound; the NAN is a filler. An
        // int and a float are both compared as numbers, so 1 matches either kind.
        s.expect(e && want.holds(have), want.text(), got);
    });
    define("expect timescale", "expect timescale VALUE", [](Session& s, Command& c) {
        NumberMatch want = c.numberMatch("VALUE");
        c.done();
        float have = s.ensureWorld().clock().timeScale();
        s.expect(want.holds(have), want.text(), num(have));
    });
    define("expect scene", "expect scene NAME", [](Session& s, Command& c) {
        std::string want = c.word("NAME");
        c.done();
        const std::string& have = s.app().scenes().active().name;
        s.expect(have == want, want, have.empty() ? "(no scene)" : have);
    });
    define("expect log", "expect log \"LINE\"", [](Session& s, Command& c) {
        std::string want = c.word("LINE");
        c.done();
        bool found = false;
        // The whole line has to be equal; part of it is not enough.
        for (auto& l : s.logRecord().lines()) found = found || l.text == want;
        s.expect(found, "log " + quoted(want), "no such line");
    });
    define("expect nolog", "expect nolog \"LINE\"", [](Session& s, Command& c) {
        std::string want = c.word("LINE");
        c.done();
        bool found = false;
        // Also compares whole lines, so a line that merely contains the text does not fail the
        // check. Reads the record as it stands: lines written later are not watched.
        for (auto& l : s.logRecord().lines()) found = found || l.text == want;
        s.expect(!found, "no log " + quoted(want), "the line was written");
    });
    define("expect count log", "expect count log \"TEXT\" N", [](Session& s, Command& c) {
        std::string want = c.word("TEXT");
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = 0;
        for (auto& l : s.logRecord().lines()) have += l.text == want;
        s.expect(n.holds(have), fmt::format("{} lines {}", n.text(), quoted(want)), fmt::format("{}", have));
    });
    define("expect event", "expect event \"NAME\" \"KEY\" \"VALUE\"", [](Session& s, Command& c) {
        std::string name = c.word("NAME"), key = c.word("KEY"), value = c.word("VALUE");
        c.done();
        bool found = false;
        std::string seen;
        for (auto& e : s.analytics().delivered()) {
            if (e.name != name) continue;
            seen += (seen.empty() ? "" : "; ") + eventText(e);
            auto it = e.parameters.find(key);
            // The event must carry this one parameter and no other: one with a = 1 and b = 2 does
            // not match a = 1. Events of the right name go into the message through `seen`,
            // matching or not.
            found = found || (e.parameters.size() == 1 && it != e.parameters.end() && it->second == value);
        }
        s.expect(found, fmt::format("event {}: {} = {}", name, key, value),
                 seen.empty() ? fmt::format("no event {}", name) : seen);
    });
    define("expect noevent", "expect noevent \"NAME\" \"KEY\"", [](Session& s, Command& c) {
        std::string name = c.word("NAME"), key = c.word("KEY");
        c.done();
        // Doubles as the result: it stays empty when no event has both the name and the key. The
        // value does not matter, nor do further parameters.
        std::string seen;
        for (auto& e : s.analytics().delivered())
            if (e.name == name && e.parameters.count(key)) seen += (seen.empty() ? "" : "; ") + eventText(e);
        s.expect(seen.empty(), fmt::format("no event {} with {}", name, key), seen);
    });
    define("expect count event", "expect count event \"NAME\" N", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = 0;
        for (auto& e : s.analytics().delivered()) have += e.name == name;
        s.expect(n.holds(have), fmt::format("{} events {}", n.text(), name), fmt::format("{}", have));
    });
    define("expect url", "expect url \"URL\"", [](Session& s, Command& c) {
        std::string want = c.word("URL");
        c.done();
        const auto& urls = s.ensureWorld().device().openedUrls();
        std::string seen;
        bool found = false;
        for (auto& u : urls) {
            // The wanted text is the pattern and the opened address the text it is tried on; one
            // match among those opened is enough.
            found = found || globMatches(want, u);
            seen += (seen.empty() ? "" : ", ") + quoted(u);
        }
        s.expect(found, quoted(want), seen.empty() ? "no link opened" : seen);
    });
    define("expect vibrations", "expect vibrations N", [](Session& s, Command& c) {
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = s.ensureWorld().device().vibrations();
        s.expect(n.holds(have), n.text(), fmt::format("{}", have));
    });
    define("expect quit", "expect quit yes|no", [](Session& s, Command& c) {
        bool want = c.boolean("the answer");
        c.done();
        bool have = s.ensureWorld().device().quitRequested();
        s.expect(have == want, yesNo(want), yesNo(have));
    });
    define("expect sleep", "expect sleep never|system", [](Session& s, Command& c) {
        size_t want = c.choice("the setting", {"never", "system"});
        c.done();
        int have = s.ensureWorld().device().sleepTimeout();
        std::string got = have == engine::Device::NeverSleep      ? "never"
                          : have == engine::Device::SystemSetting ? "system"
                                                                  : fmt::format("{} s", have);
        s.expect(have == (want == 0 ? engine::Device::NeverSleep : engine::Device::SystemSetting),
                 want == 0 ? "never" : "system", got);
    });
    define("expect has", "expect has NAME KIND yes|no", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string kind = c.word("KIND");
        bool want = c.boolean("the answer");
        c.done();
        // Asks for presence by comparing with null, so "no" passes on an object without the
        // component. The object itself still has to resolve.
        bool have = s.componentOf(s.resolve(name), kind) != nullptr;
        s.expect(have == want, fmt::format("{} {}", kind, want ? "present" : "absent"),
                 have ? "present" : "absent");
    });
    define("expect moved", "expect moved NAME DX DY DZ [world]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        auto want = axes(c);
        bool world = worldFlag(c);
        s.app();
        // Looked up by the marked word, not by resolving the object again: an object that has
        // since been renamed or doubled is still the one that was marked.
        auto it = s.marks().find(name);
        if (it == s.marks().end())
            throw CommandError(fmt::format("\"{}\" was not marked: use mark {} first", name, name));
        const Session::Mark& m = it->second;
        if (!m.object.alive())
            throw CommandError(fmt::format("the object marked as \"{}\" was destroyed", name));
        engine::Transform t = m.object.transform();
        // Position and mark are compared in the same space. Marked at world x = 2 under a parent
        // and now at 5, DX with "world" is 3; if it was the parent that moved, the local DX is 0.
        expectVector(s, want, world ? t.position() - m.world : t.localPosition() - m.local);
    });
    define("expect fault", "expect fault \"TEXT\"", [](Session& s, Command& c) {
        std::string want = c.word("TEXT");
        c.done();
        bool found = false;
        std::string seen;
        for (auto& l : s.logRecord().lines()) {
            // Just lines flagged as faults count, so an ordinary log line with the same text does
            // not pass.
            if (!l.fault) continue;
            found = found || l.text == want;
            seen += (seen.empty() ? "" : "; ") + quoted(l.text);
        }
        s.expect(found, "fault " + quoted(want), seen.empty() ? "no fault" : seen);
    });

    // Commands of kits that come later answer "not available yet" until the kit installs them.
    defineUnavailable("ads", "ads fill|latency|fail-show|watch|skip|close|clear ...");
    defineUnavailable("expect ad", "expect ad \"LINE\"");
    defineUnavailable("expect count ad", "expect count ad \"TEXT\" N");
    defineUnavailable("print ads", "print ads");

    // Part of this installation, so whoever calls installCore() need not call installUi() as well.
    installUi();
}

}  // namespace patrol
