// The commands of the scenario language that need nothing beyond the engine's core and platform.
#include <fmt/format.h>

#include <cmath>

#include "engine/kits/rig/rig.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/controls.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/random.h"
#include "engine/scene/scene_manager.h"
#include "harness/scenario/command_support.h"
#include "harness/scenario/session.h"

namespace patrol {

using namespace support;
using engine::GameObject;
using engine::Value;
using engine::ValueKind;

// Registers the core handlers by name; each lambda captures nothing and works only on the session
// and command it is handed. The pattern to keep is to read the words, close the line with done(),
// check ranges, and only then change anything, so that a bad line leaves the run as it was. The
// calls at the end add the expectations and the UI commands, so one call to this method installs
// those too.
void Session::installCore() {
    // ---- setting up ---------------------------------------------------------------------------------
    define("prefs clear", "prefs clear", [](Session& s, Command& c) {
        c.done();
        s.prefs().deleteAll();
    });
    define("pref", "pref KEY INT | pref KEY delete", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        // peek() looks at the next word without taking it, so a number still reaches integer()
        // below. Once the word is known to be "delete" it has to be taken with word() before
        // done() can close the line.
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
        // The value is narrowed to float before it is stored, so 0.1 is kept as the nearest float,
        // about 0.100000001. `expect pref` later reads that float back, not the double written in
        // the scenario.
        s.prefs().setFloat(key, static_cast<float>(v));
    });
    define("online", "online carrier|local|off", [](Session& s, Command& c) {
        // choice() gives the position of the word in this list: 0 for carrier, 1 for local, 2 for
        // off. The conditional below depends on that order, so the two have to change together.
        size_t i = c.choice("the network", {"carrier", "local", "off"});
        c.done();
        using R = engine::Reachability;
        s.setReachability(i == 0   ? R::ReachableViaCarrierDataNetwork
                          : i == 1 ? R::ReachableViaLocalAreaNetwork
                                   : R::NotReachable);
    });
    define("seed", "seed N", [](Session& s, Command& c) {
        // Read as a double because the upper half of the uint32_t range does not fit an int, while
        // a double holds each whole number up to 4294967295 exactly.
        double n = c.number("N");
        c.done();
        // The middle test refuses fractions, as 1.5 differs from its floor 1, and also NaN, which
        // is unequal even to itself. All three tests must come before the cast below, since
        // converting an out-of-range double to uint32_t is undefined behaviour.
        if (n < 0 || n != std::floor(n) || n > 4294967295.0)
            c.usageError("N must be a whole number from 0 to 4294967295");
        s.setSeed(static_cast<uint32_t>(n));
    });
    define("random", "random N [N ...]", [](Session& s, Command& c) {
        // Reading the first integer outside the loop makes at least one value compulsory. The loop
        // then runs until no word is left, which is why there is no done() here.
        std::vector<int> values{c.integer("N")};
        while (c.more()) values.push_back(c.integer("N"));
        s.forceRandom(std::move(values));
    });
    define("fps", "fps N", [](Session& s, Command& c) {
        int n = c.integer("N");
        c.done();
        // The lower bound matters to `run`, which multiplies seconds by this rate: at 0 a run of
        // any length would come to no frames at all.
        if (n < 1 || n > kMaxFps) c.usageError(fmt::format("N must be from 1 to {}", kMaxFps));
        s.setFrameRate(n);
    });
    define("state", "state FIELD VALUE", [](Session& s, Command& c) {
        const engine::FieldInfo& f = sharedField(s, c.word("FIELD"));
        std::string word = c.rest("VALUE");
        // A field without a setter is read-only. It is refused before the value is parsed and
        // before ensureWorld(), so the failed line has no effect on the run.
        if (!f.set) throw CommandError(fmt::format("{} cannot be written", f.name));
        Value v = s.parseValue(f.kind, f.enumNames, word);  // an object name needs the running app
        s.ensureWorld();                                    // the shared state belongs to the run
        f.set(sharedState(s).instance(), v);
    });

    // ---- driving ------------------------------------------------------------------------------------
    define("start", "start [INDEX]", [](Session& s, Command& c) {
        // The index may be left out here and then means 0, whereas `load` insists on one.
        int index = c.more() ? c.integer("INDEX") : 0;
        c.done();
        s.startApp(index);
    });
    define("load", "load INDEX", [](Session& s, Command& c) {
        int index = c.integer("INDEX");
        c.done();
        // This hands the request to the scene manager and runs no frame itself; a scenario
        // advances time with `frames` or `run`.
        s.app().scenes().requestLoad(index);
    });
    define("restart", "restart", [](Session& s, Command& c) {
        c.done();
        // Only ends the run. Nothing is started in its place here, so what was kept per run is
        // gone until a later command needs a world again.
        s.endRun();
    });
    define("frames", "frames N", [](Session& s, Command& c) {
        int n = c.integer("N");
        c.done();
        // Both ends are allowed: 0 is a valid count that runs nothing, and kMaxFrames itself still
        // passes.
        if (n < 0 || n > kMaxFrames)
            c.usageError(fmt::format("N must be from 0 to {} (an hour at 60 frames per second)", kMaxFrames));
        runFrames(s, n);
    });
    define("run", "run SECONDS", [](Session& s, Command& c) {
        double secs = c.number("SECONDS");
        c.done();
        // Written as a negated "inside the range" so that NaN is refused: both comparisons are
        // false for it, and the negation makes that an error. Testing for "below 0 or above the
        // limit" would let NaN through to llround.
        if (!(secs >= 0 && secs <= kMaxSeconds))
            c.usageError(fmt::format("SECONDS must be from 0 to {:g}", kMaxSeconds));
        // Rounds to the nearest whole frame, halves away from zero. At 60 frames per second, 0.5 s
        // is 30 frames, 0.01 s is 0.6 and becomes 1, and 0.005 s is 0.3 and becomes 0, so a very
        // short run may advance nothing.
        const long long frames = std::llround(secs * s.frameRate());
        // Seconds within their own limit can still make too many frames when the frame rate is
        // high, so the product is checked too.
        if (frames > kMaxFrames)
            c.usageError(
                fmt::format("{:g} s at {} frames per second is {} frames; one command runs at most {}", secs,
                            s.frameRate(), frames, kMaxFrames));
        runFrames(s, frames);
    });
    define("call", "call NAME OPERATION [ARG]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string op = c.word("OPERATION");
        // An optional keeps "no argument given" apart from an argument that is an empty string;
        // the checks further down need that difference.
        std::optional<std::string> argWord;
        if (c.more()) argWord = c.rest("ARG");
        engine::World& w = s.app();
        GameObject o = s.resolve(name);
        // Ids are collected rather than pointers, because an operation may destroy components,
        // including ones still waiting for their call.
        std::vector<engine::SlotId> receivers;
        const engine::OpInfo* info = nullptr;
        // Each behaviour on the object that has the operation becomes a receiver, so with two
        // matching scripts both are called. The first match supplies the OpInfo that decides the
        // argument's kind for all of them.
        for (engine::Component* comp : o.components())
            if (comp->typeInfo().isBehaviour)
                if (const engine::OpInfo* found = comp->typeInfo().op(op)) {
                    if (!info) info = found;
                    receivers.push_back(comp->id());
                }
        // info is set together with the first receiver, so a null here means that the list is
        // empty.
        if (!info) throw CommandError(fmt::format("no behaviour on \"{}\" has an operation {}", name, op));
        std::optional<Value> arg;
        // The argument must agree with the operation in both directions: one too many is refused
        // here, a missing one just below. Both are settled before the first receiver is called.
        if (info->arg == ValueKind::None && argWord)
            throw CommandError(fmt::format("{} takes no argument", op));
        if (info->arg != ValueKind::None) {
            if (!argWord)
                throw CommandError(fmt::format("{} needs an argument ({})", op, engine::kindName(info->arg)));
            // Parsed once, by the first match's kind; the receivers are all passed a pointer to
            // this same value.
            arg = s.parseValue(info->arg, info->enumNames, *argWord);
        }
        // Each id is looked up at the moment of its call. A receiver that an earlier one destroyed
        // gives null and is skipped without an error.
        for (engine::SlotId id : receivers)
            if (engine::Component* comp = w.objects().component(id))
                w.objects().callOperation(*comp, op, arg ? &*arg : nullptr, op);
    });
    define("trigger-enter", "trigger-enter NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        engine::Collider& other = colliderOf(s, c.word("OTHER"));
        c.done();
        // The event goes straight to the physics system for the named pair. The handler does not
        // test whether the two overlap, so a scenario can send it without moving anything.
        s.app().physics().triggerEnter(target, other);
    });
    define("trigger-exit", "trigger-exit NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        engine::Collider& other = colliderOf(s, c.word("OTHER"));
        c.done();
        // The handler does not ask whether an enter came before, so the scenario itself has to
        // keep the pairs in a sensible order.
        s.app().physics().triggerExit(target, other);
    });
    define("collide", "collide NAME OTHER", [](Session& s, Command& c) {
        GameObject target = s.resolve(c.word("NAME"));
        GameObject other = s.resolve(c.word("OTHER"));
        c.done();
        // Only the other object and its collider are filled in; the remaining members of the
        // collision keep the values they are constructed with, so a receiver gets no contact
        // details from this command.
        engine::Collision hit;
        hit.gameObject = other;
        // The collider may be null here: an object without one can still be collided with, unlike
        // in the trigger commands, which go through colliderOf.
        hit.collider = other.tryGet<engine::Collider>();
        s.app().physics().collisionEnter(target, hit);
    });
    define("damage", "damage NAME AMOUNT [TIMES]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        double amount = c.number("AMOUNT");
        int times = c.more() ? c.integer("TIMES") : 1;
        c.done();
        // 0 is accepted and deals no hit, though the object must still exist and have a damage
        // handler.
        if (times < 0) c.usageError("TIMES must not be negative");
        engine::World& w = s.app();
        GameObject o = s.resolve(name);
        auto* handler = o.tryGet<engine::DamageHandler>();
        if (!handler) throw CommandError(fmt::format("\"{}\" has no damage handler", name));
        // The id outlives the component, which the pointer does not. With TIMES 5 and a handler
        // destroyed by the second hit, the lookup for the third gives null and the loop ends
        // quietly after two hits.
        engine::SlotId id = handler->id();
        for (int i = 0; i < times; ++i) {
            // Each hit looks the handler up again: the one before may have destroyed it.
            auto* h = static_cast<engine::DamageHandler*>(w.objects().component(id));
            if (!h) break;
            w.objects().guarded(*h, "ApplyDamage", [&] { h->ApplyDamage(static_cast<float>(amount)); });
        }
    });
    define("key", "key KEY down|up", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        // "down" stands first in the list, so position 0 means pressed; swapping the words would
        // invert the command.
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
        // Whether the action is an axis decides how VALUE may be written: a button also takes the
        // words parseBool knows, an axis only a number.
        const bool axis = engine::Input::isAxis(*action);
        std::string word = c.word("VALUE");
        c.done();
        // Stays empty until one of the two readings succeeds. A yes-or-no word on a button fills
        // it with 1 or 0; anything else falls through to the number parser.
        std::optional<double> v;
        if (!axis)
            if (auto b = engine::parseBool(word)) v = *b ? 1.0 : 0.0;
        if (!v) {
            // The word has already been taken from the line, so it is wrapped in a one-word
            // command of its own. That reuses number() and reports errors with this command's
            // usage text.
            Command again({Word{word}}, 0, c.usage());
            v = again.number("VALUE");
        }
        // The range is judged by setAction, which returns false for a value it refuses. Nothing is
        // clamped here, so an out-of-range value is an error in the scenario.
        if (!s.ensureWorld().input().setAction(*action, static_cast<float>(*v)))
            c.usageError(axis ? fmt::format("{} is an axis from -1 to 1, not {}", name, word)
                              : fmt::format("{} is a button: 0 or 1, not {}", name, word));
    });
    define("mark", "mark NAME", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        c.done();
        GameObject o = s.resolve(name);
        engine::Transform t = o.transform();
        // Local and world positions are both kept, so that `expect moved` can measure in either
        // space later. Marking the same name again replaces the earlier mark.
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
        // Leaving the heading out means 0, not "keep the present one".
        const float heading = c.more() ? static_cast<float>(c.number("HEADING")) : 0.f;
        c.done();
        o.transform().setPosition(p);
        // Pitch and roll are set to 0 along with the new heading, so an object that was tipped
        // over stands level afterwards.
        o.transform().setEulerAngles({0.f, heading, 0.f});
        // Without this a moving body would carry its old speed and spin on from the new place.
        // Objects with no rigidbody are simply positioned.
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
        // instance() is asked for after ensureWorld(), because the shared state belongs to a run;
        // a pointer taken earlier could not be relied on.
        s.ensureWorld();
        void* self = shared.instance();
        for (const engine::FieldInfo& f : shared.info->fields)
            s.say(fmt::format("{} = {}", f.name, engine::toString(f.get(self), f.enumNames)));
    });
    define("print prefs", "print prefs", [](Session& s, Command& c) {
        c.done();
        auto entries = s.prefs().entries();
        if (entries.empty()) s.say("(no stored settings)");
        // The stored type is printed beside the value, since a whole number looks much the same
        // whether it was written by `pref` or by `preff`.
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
    define("set", "set NAME KIND.PROPERTY VALUE", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string propWord = c.word("KIND.PROPERTY");
        PropertyName p = splitProperty(c, propWord);
        std::string word = c.rest("VALUE");
        // The setter replaces a property as a whole, so an index, which `expect prop` does accept,
        // has no meaning here.
        if (p.index) c.usageError("set takes a whole property, without [k]");
        GameObject o = s.resolve(name);
        engine::Component* comp = s.componentOf(o, p.kind);
        const engine::TypeInfo* type = s.registry().find(p.kind);
        const engine::FieldInfo* f = type->field(p.property);
        // The property is checked against the registered type before the component is checked for
        // null. A misspelt property is therefore reported as such even when the object lacks that
        // component.
        if (!f) throw CommandError(fmt::format("{} has no property \"{}\"", p.kind, p.property));
        if (!comp) throw CommandError(fmt::format("no {} on \"{}\"", p.kind, name));
        // References are refused along with read-only fields, so only plain values can be changed
        // this way.
        if (!f->set || f->isReference())
            throw CommandError(fmt::format("{}.{} cannot be set from a scenario", p.kind, p.property));
        f->set(comp, s.parseValue(f->kind, f->enumNames, word));
    });
    // Commands of kits that come later answer "not available yet" until the kit installs them.
    defineUnavailable("ads", "ads fill|latency|fail-show|watch|skip|close|clear ...");
    defineUnavailable("expect ad", "expect ad \"LINE\"");
    defineUnavailable("expect count ad", "expect count ad \"TEXT\" N");
    defineUnavailable("print ads", "print ads");

    installExpectations();
    installUi();
}

}  // namespace patrol
