// The scenario language's expectations on the world: `expect active`, `expect pos`, `expect log`, ...
// (docs/scenarios.md), each comparing what a run shows with the words of its line.
#include "engine/platform/device.h"
#include "engine/scene/scene_manager.h"
#include "harness/scenario/command_support.h"

namespace patrol {

using namespace support;
using engine::GameObject;
using engine::Value;
using engine::ValueKind;

// Registers the expectations. The handlers finish in s.expect(held, wanted, found), directly or
// through expectValue and expectVector, so a mismatch is reported with both sides in words. A
// CommandError is kept for lines that cannot be judged at all, such as an unknown property or a
// mark that was never set.
void Session::installExpectations() {
    define("expect active", "expect active NAME yes|no", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        bool want = c.boolean("the flag");
        c.done();
        s.expect(o.activeSelf() == want, yesNo(want), yesNo(o.activeSelf()));
    });
    define("expect enabled", "expect enabled NAME KIND yes|no", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        std::string kind = c.word("KIND");
        bool want = c.boolean("the flag");
        c.done();
        GameObject o = s.resolve(name);
        engine::Component* comp = s.componentOf(o, kind);
        // A missing component is a failed expectation with its own wording, not an error. The
        // return is needed because comp is dereferenced below.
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
        // Looked up on the registered type, so a wrong property name is caught even when the
        // object has no such component. The message lists the known names to make a typing slip
        // easy to spot.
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
        // With an index, as in KIND.PROPERTY[k], only that element of the value is compared;
        // without one the whole value is.
        if (p.index) v = element(v, *p.index, propWord);
        expectValue(s, *f, v, word);
    });
    // Not in the fixed contract: an addition for driving what the kits simulate (a vehicle's speed, say).
    define("expect pos", "expect pos NAME X Y Z [world]", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        // Gives one matcher for each axis. A matcher may be empty, which leaves that axis open,
        // and may be a bound or range instead of an exact number.
        auto want = axes(c);
        bool world = worldFlag(c);
        // Local position is the default. For a child of a moving parent the two differ: its local
        // position can stand still while the world position changes.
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
        // Three angles can describe one rotation in more than one way, so the comparison is split.
        // Exact angles are put into a target that starts as a copy of the actual ones, which means
        // that an open or bounded axis adds no difference of its own.
        glm::vec3 euler = engine::eulerFromQuat(actual);
        // Exact angles compare as a rotation; a bound or range holds the angle as shown, in [0, 360).
        glm::vec3 target = euler;
        bool boundsHold = true;
        // Each axis goes one of three ways: open axes are skipped, exact ones overwrite the
        // target, and bounds are tested on the angle at once.
        for (int i = 0; i < 3; ++i) {
            if (!want[i]) continue;
            if (want[i]->op() == NumberMatch::Op::Near)
                target[i] = static_cast<float>(want[i]->value());
            else
                boundsHold = boundsHold && want[i]->holds(euler[i]);
        }
        // Comparing rotations handles the wrap-around: an actual 359.995 against a wanted 0 is far
        // off as a number but almost the same rotation. If only bounds were given, target and
        // actual agree and the bounds alone decide.
        float angle = engine::angleBetween(engine::quatFromEuler(target), actual);
        s.expect(boundsHold && angle <= 0.01f, showAxes(want), showVec(euler));
    });
    define("expect parent", "expect parent NAME PARENT", [](Session& s, Command& c) {
        GameObject o = s.resolve(c.word("NAME"));
        std::string parentName = c.word("PARENT");
        c.done();
        GameObject actual = o.parent();
        std::string got = actual.empty() ? "none" : actual.name();
        // "none" is tested before resolve(), because it stands for having no parent and is not
        // looked up as an object.
        if (parentName == "none") {
            s.expect(actual.empty(), "none", got);
            return;
        }
        GameObject want = s.resolve(parentName);
        // Compares the objects themselves, not their names, so a different parent that happens to
        // share the name does not pass.
        s.expect(actual == want, parentName, got);
    });
    define("expect state", "expect state FIELD VALUE", [](Session& s, Command& c) {
        const engine::FieldInfo& f = sharedField(s, c.word("FIELD"));
        std::string word = c.rest("VALUE");
        // As with `state`, the world has to exist before the shared instance is read.
        s.ensureWorld();
        Value v = f.get(sharedState(s).instance());
        expectValue(s, f, v, word);
    });
    define("expect pref", "expect pref KEY VALUE | expect pref KEY absent", [](Session& s, Command& c) {
        std::string key = c.word("KEY");
        // The entries are held in a local because e refers to one of them and is used until the
        // end of the handler.
        auto entries = s.prefs().entries();
        const engine::PrefEntry* e = findPref(entries, key);
        std::string got = e ? prefValue(*e) : "absent";
        // "absent" is handled before numberMatch(), which expects a number. The word is peeked at
        // first and then taken, so that done() finds the line finished.
        if (c.peek() == "absent") {
            c.word("absent");
            c.done();
            s.expect(!e, "absent", got);
            return;
        }
        NumberMatch want = c.numberMatch("VALUE");
        c.done();
        // The NaN is only a filler for a missing key: the test below checks e first, so it is not
        // compared. A missing key thus fails whatever number is wanted, and the message says
        // "absent".
        double have = !e ? NAN : e->isFloat() ? std::get<float>(e->value) : std::get<int>(e->value);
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
        // An empty name is replaced in the message, so that a failure does not end in a blank.
        s.expect(have == want, want, have.empty() ? "(no scene)" : have);
    });
    define("expect log", "expect log \"LINE\"", [](Session& s, Command& c) {
        std::string want = c.word("LINE");
        c.done();
        bool found = false;
        // The whole text of a line has to be equal; part of it is not enough. The level plays no
        // part in the comparison.
        for (auto& l : s.logRecord().lines()) found = found || l.text == want;
        s.expect(found, "log " + quoted(want), "no such line");
    });
    define("expect nolog", "expect nolog \"LINE\"", [](Session& s, Command& c) {
        std::string want = c.word("LINE");
        c.done();
        bool found = false;
        // The same whole-line comparison as in `expect log`, with the result reversed, so an empty
        // log satisfies it.
        for (auto& l : s.logRecord().lines()) found = found || l.text == want;
        s.expect(!found, "no log " + quoted(want), "the line was written");
    });
    define("expect count log", "expect count log \"TEXT\" N", [](Session& s, Command& c) {
        std::string want = c.word("TEXT");
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = 0;
        // Each comparison adds 0 or 1. For the lines "a", "b", "a" and the text "a" the count is
        // 2; a line "ab" would not count, since the text must be equal in full.
        for (auto& l : s.logRecord().lines()) have += l.text == want;
        s.expect(n.holds(have), fmt::format("{} lines {}", n.text(), quoted(want)), fmt::format("{}", have));
    });
    define("expect event", "expect event \"NAME\" \"KEY\" \"VALUE\"", [](Session& s, Command& c) {
        std::string name = c.word("NAME"), key = c.word("KEY"), value = c.word("VALUE");
        c.done();
        bool found = false;
        // Gathers the events of that name, matching or not, so that a failure shows what was
        // delivered instead.
        std::string seen;
        for (auto& e : s.analytics().delivered()) {
            if (e.name != name) continue;
            seen += (seen.empty() ? "" : "; ") + eventText(e);
            auto it = e.parameters.find(key);
            // The event must carry this parameter and no other. One with both level = 3 and time =
            // 10 does not satisfy a wanted level = 3, though it still appears in the failure text.
            found = found || (e.parameters.size() == 1 && it != e.parameters.end() && it->second == value);
        }
        s.expect(found, fmt::format("event {}: {} = {}", name, key, value),
                 seen.empty() ? fmt::format("no event {}", name) : seen);
    });
    define("expect noevent", "expect noevent \"NAME\" \"KEY\"", [](Session& s, Command& c) {
        std::string name = c.word("NAME"), key = c.word("KEY");
        c.done();
        std::string seen;
        // Looser than `expect event`: the key alone is enough, whatever its value and however many
        // other parameters there are. The collected text doubles as the result, since it stays
        // empty when nothing matched.
        for (auto& e : s.analytics().delivered())
            if (e.name == name && e.parameters.count(key)) seen += (seen.empty() ? "" : "; ") + eventText(e);
        s.expect(seen.empty(), fmt::format("no event {} with {}", name, key), seen);
    });
    define("expect count event", "expect count event \"NAME\" N", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = 0;
        // Counts by name only; parameters are ignored.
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
            // The wanted text is a pattern here, unlike the exact comparison used for log lines.
            // One matching address among those opened is enough, and all of them are collected for
            // the message.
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
        // The timeout is either one of two special settings or a number of seconds. A plain number
        // is shown as such, for example "30 s", and fails against both words.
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
        // Absence is a valid answer here, so a null component is turned into "no" instead of being
        // reported as a problem. The object itself still has to resolve.
        bool have = s.componentOf(s.resolve(name), kind) != nullptr;
        s.expect(have == want, fmt::format("{} {}", kind, want ? "present" : "absent"),
                 have ? "present" : "absent");
    });
    define("expect moved", "expect moved NAME DX DY DZ [world]", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        auto want = axes(c);
        bool world = worldFlag(c);
        s.app();
        // Marks are found by the name exactly as it was written in the `mark` command; the name is
        // not resolved again.
        auto it = s.marks().find(name);
        if (it == s.marks().end())
            throw CommandError(fmt::format("\"{}\" was not marked: use mark {} first", name, name));
        const Session::Mark& m = it->second;
        // The mark holds the object it was taken from. If that object is gone, a new one with the
        // same name is not measured in its place, and the check must come before the transform is
        // read.
        if (!m.object.alive())
            throw CommandError(fmt::format("the object marked as \"{}\" was destroyed", name));
        engine::Transform t = m.object.transform();
        // The difference is now minus then: marked at x 2 and standing at x 5 gives DX 3. Each
        // position is compared with the mark from the same space, since mixing them would add the
        // parent's offset.
        expectVector(s, want, world ? t.position() - m.world : t.localPosition() - m.local);
    });
    define("expect fault", "expect fault \"TEXT\"", [](Session& s, Command& c) {
        std::string want = c.word("TEXT");
        c.done();
        bool found = false;
        std::string seen;
        for (auto& l : s.logRecord().lines()) {
            // Lines that are not faults are passed over, so a plain log line with the same text
            // does not count, whereas `expect log` accepts either kind.
            if (!l.fault) continue;
            found = found || l.text == want;
            seen += (seen.empty() ? "" : "; ") + quoted(l.text);
        }
        s.expect(found, "fault " + quoted(want), seen.empty() ? "no fault" : seen);
    });
}

}  // namespace patrol
