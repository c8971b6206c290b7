/*
 * Plays scenario text against an engine world and keeps the score. A line is split into words,
 * dispatch finds the handler with the longest matching key, and the handler reads its arguments
 * through Command, which throws a CommandError on bad ones. runLine turns exceptions into counted
 * errors, so the lines after it still run, while command lets them reach its caller. The world is
 * made late and dropped by endRun; settings such as the seed live in the session and are given to
 * each new world. Faults arrive through a log sink and are reported after the command during which
 * they were logged.
 */
#include "harness/scenario/session.h"

#include <fmt/format.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/kits/analytics/analytics.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/input_file.h"
#include "engine/platform/random.h"
#include "engine/scene/scene_manager.h"

namespace patrol {

namespace {

// Cuts trailing spaces, tabs and line ends, so the echoed line ends with just the newline that
// runLine prints.
std::string trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
    return std::string(s.substr(0, n));
}

// The whole word has to be a finite number: "12abc" stops after 2 characters and is refused, as
// are "inf" and "nan". An overflow such as "1e999" makes std::stod throw and also ends as nullopt.
std::optional<double> toNumber(const std::string& w) {
    if (w.empty()) return std::nullopt;
    try {
        size_t used = 0;
        double d = std::stod(w, &used);
        if (used != w.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// ---- Command ------------------------------------------------------------------------------------

const std::string& Command::peek() const {
    // Static because the method returns a reference, which has to stay valid when no word is left.
    static const std::string none;
    return more() ? words_[next_].text : none;
}

// Does not return: it throws on both branches. Its callers rely on that, for instance when they
// dereference an optional right after the check.
void Command::usageError(const std::string& message) const {
    throw CommandError(usage_.empty() ? message : fmt::format("{} (usage: {})", message, usage_));
}

// Takes the word and moves on, so the order of these calls in a handler is the order of the
// arguments in the line.
std::string Command::word(std::string_view what) {
    if (!more()) usageError(fmt::format("missing {}", what));
    return words_[next_++].text;
}

// Reads a double first, so "3.0" and "1e3" count as whole numbers. The limit is the same on both
// sides, which keeps the cast to int in range and leaves out -2147483648.
int Command::integer(std::string_view what) {
    std::string w = word(what);
    auto d = toNumber(w);
    if (!d || *d != std::floor(*d) || std::abs(*d) > 2147483647.0)
        usageError(fmt::format("{} must be a whole number, not \"{}\"", what, w));
    return static_cast<int>(*d);
}

double Command::number(std::string_view what) {
    std::string w = word(what);
    auto d = toNumber(w);
    if (!d) usageError(fmt::format("{} must be a number, not \"{}\"", what, w));
    // Every number a line gives is kept in a float or a smaller integer somewhere: one a float cannot hold
    // would arrive as infinity.
    if (std::abs(*d) > double(FLT_MAX))
        usageError(
            fmt::format("{} must be a number a float can hold (-3.4e38 … 3.4e38), not \"{}\"", what, w));
    return *d;
}

NumberMatch Command::numberMatch(std::string_view what) {
    std::string w = word(what);
    auto m = NumberMatch::parse(w);
    if (!m)
        usageError(fmt::format(
            "{} must be a number, a bound (>V, <V, >=V, <=V) or a range from low to high (A..B), not \"{}\"",
            what, w));
    return *m;
}

bool Command::boolean(std::string_view what) {
    std::string w = word(what);
    auto b = engine::parseBool(w);
    if (!b) usageError(fmt::format("{} must be yes/no/true/false/on/off/1/0, not \"{}\"", what, w));
    return *b;
}

// Returns the position in options, so their order is part of the contract with the caller. With
// the options a and b, the word "b" gives 1, and "c" raises an error that lists "a|b".
size_t Command::choice(std::string_view what, std::initializer_list<std::string_view> options) {
    std::string w = word(what);
    size_t i = 0;
    std::string list;
    for (auto o : options) {
        if (o == w) return i;
        list += (i++ ? "|" : "") + std::string(o);
    }
    usageError(fmt::format("{} must be {}, not \"{}\"", what, list, w));
}

std::optional<std::string> Command::optionalWord() {
    if (!more()) return std::nullopt;
    return words_[next_++].text;
}

// Joins the remaining words with single spaces; the spacing of the original line is not kept.
std::string Command::rest(std::string_view what) {
    if (!more()) usageError(fmt::format("missing {}", what));
    std::string s;
    while (more()) s += (s.empty() ? "" : " ") + words_[next_++].text;
    return s;
}

// Handlers call this after their last argument and before they act, so a line with surplus words
// is refused before it has any effect.
void Command::done() const {
    if (!more()) return;
    std::string extra;
    for (size_t i = next_; i < words_.size(); ++i)
        extra += (extra.empty() ? "" : " ") + quoteWord(words_[i].text);
    usageError(fmt::format("unexpected words: {}", extra));
}

// ---- Session ------------------------------------------------------------------------------------

Session::Session(const engine::Registry& registry, ScenarioOptions options, std::FILE* out)
    : registry_(registry),
      options_(std::move(options)),
      out_(out),
      faultSink_([this](const engine::LogLine& l) {
          // Only collects. Counting and printing wait for reportFaults, which knows the line and
          // the faults that are expected.
          if (l.fault) faults_.push_back(l.text);
      }) {
    // The sinks go in before the settings are loaded and the preferences opened, because both
    // write to this log.
    log_.addSink(&logRecord_);
    log_.addSink(&faultSink_);
    if (options_.echo) log_.addSink(options_.echo);
    if (options_.trace) {
        // The log gets a plain pointer; traceSink_ keeps the sink alive for it.
        traceSink_ = std::make_unique<engine::CallbackSink>([this](const engine::LogLine& l) {
            std::fprintf(out_, "  log %s: %s\n", std::string(engine::levelName(l.level)).c_str(),
                         l.text.c_str());
        });
        log_.addSink(traceSink_.get());
        analytics_.setObserver([this](const engine::AnalyticsEvent& e) {
            std::string params;
            for (auto& [k, v] : e.parameters)
                params += fmt::format("{}{} = {}", params.empty() ? "" : ", ", k, v);
            std::fprintf(out_, "  event %s: %s\n", e.name.c_str(), params.c_str());
        });
    }
    settings_ = engine::AppSettings::load(options_.contentDir, options_.dataDir, log_);
    if (!options_.analyticsFile.empty()) {
        // A file the player asked for that stops taking events is said once on standard error, with or
        // without --log (the log's own copy would say it twice).
        auto cannot = [this](const std::string& why) {
            std::fprintf(stderr,
                         "patrol: analytics: cannot append to %s (%s); events are kept in memory only\n",
                         options_.analyticsFile.c_str(), why.c_str());
        };
        analytics_.setFailureHandler(cannot);
        // errno is read at once, before another call can change it. The same lambda also serves as
        // the handler for failures that come later.
        if (!analytics_.setFile(options_.analyticsFile)) cannot(std::strerror(errno));
    }
    // Has to be in place before the first world, since ensureWorld hands out *prefs_.
    if (options_.prefsPath.empty())
        prefs_ = std::make_unique<engine::MemoryPrefs>();
    else
        prefs_ = engine::SqlitePrefs::open(options_.prefsPath, log_, options_.prefsNotice);
    // Core commands come first, so a kit installed on the finished session can replace one by
    // defining the same key.
    installCore();
}

Session::~Session() {
    // The world's teardown may still write to the log; the sinks are alive until the members go.
    world_.reset();
}

// A key that exists is overwritten. dispatch joins at most three words with single spaces, so a
// key has to have that form to be found.
void Session::define(std::string key, std::string usage, Handler handler) {
    commands_[std::move(key)] = Entry{std::move(usage), std::move(handler)};
}

void Session::defineUnavailable(std::string key, std::string usage) {
    // The key is captured by value because the handler runs long after this call has returned.
    define(key, std::move(usage), [key](Session&, Command& cmd) {
        // "ads watch", not just "ads": name the command as written.
        std::string name = key.find(' ') == std::string::npos && cmd.more() ? key + " " + cmd.peek() : key;
        throw CommandError(name + " not available yet");
    });
}

// True means the file was read and played, not that it passed: failures and errors are in the
// tally. False means it could not be read, which counts as one error.
bool Session::runFile(const std::string& path) {
    file_ = path;
    std::fprintf(out_, "== %s\n", path.c_str());
    auto cannot = [&](const std::string& why) {
        // Zero stands for no line, so reports do not carry a number left over from an earlier
        // file.
        line_ = 0;
        ++tally_.errors;
        std::fprintf(out_, "ERROR %s: %s\n", path.c_str(), why.c_str());
        return false;
    };
    std::error_code ec;
    // The form with an error code does not throw. If the check itself fails, the read below
    // reports the problem.
    if (std::filesystem::is_directory(path, ec)) return cannot("is a directory, not a scenario file");
    std::string whole, why;
    if (!engine::readInputFile(path, engine::kScriptFileLimit, whole, why))
        return cannot(fmt::format("cannot open the file ({})", why));
    const std::vector<std::string> lines = engine::linesOf(whole);
    runLines(path, lines);
    // The run's end belongs to the last line.
    endRun();
    // Counts the faults logged by the end hooks and the world's teardown. line_ still holds the
    // file's last line, so no expectation can lie ahead and each of them counts.
    reportFaults();
    return true;
}

// Makes two passes. The first notes each "expect fault TEXT" with its line number, counted from 1,
// so that a fault can be matched with an expectation further down; the second plays the lines.
void Session::runLines(std::string_view file, const std::vector<std::string>& lines) {
    expectedFaults_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        auto words = tokenize(lines[i], why);
        // A line that cannot be split is passed over here; the second pass reports it.
        if (words && words->size() == 3 && (*words)[0].text == "expect" && (*words)[1].text == "fault")
            expectedFaults_.emplace_back(static_cast<int>(i + 1), (*words)[2].text);
    }
    for (size_t i = 0; i < lines.size(); ++i) runLine(file, static_cast<int>(i + 1), lines[i]);
}

void Session::runLine(std::string_view file, int line, std::string_view text) {
    file_ = std::string(file);
    line_ = line;
    std::string why;
    auto words = tokenize(text, why);
    // Returns before the echo, so blank lines and comments leave no trace in the output.
    if (words && words->empty()) return;  // blank or comment
    // Printed before the command runs, so that its FAIL, ERROR and FAULT lines appear below it.
    std::fprintf(out_, "%d: %s\n", line, trimRight(text).c_str());
    if (!words) {
        error(why);
        return;
    }
    try {
        dispatch(std::move(*words));
    } catch (const CommandError& e) {
        // The error is counted and the method goes on, so one bad command does not stop the file.
        error(e.what());
    } catch (const std::exception& e) {
        // An engine call refused (a stale object, a bad argument): the command did not run.
        error(e.what());
    }
    // Runs after a failed command too: faults logged before the exception belong to this line.
    reportFaults();
    std::fflush(out_);
}

// faultsReported_ marks how far the list has been handled, so each fault is judged once while
// faults_ keeps them all.
void Session::reportFaults() {
    for (; faultsReported_ < faults_.size(); ++faultsReported_) {
        const std::string& fault = faults_[faultsReported_];
        bool expected = false;
        for (auto& [at, text] : expectedFaults_) expected = expected || (at > line_ && text == fault);
        if (expected) continue;
        ++tally_.faults;
        if (line_ > 0)
            std::fprintf(out_, "FAULT %s:%d: %s\n", file_.c_str(), line_, fault.c_str());
        else
            std::fprintf(out_, "FAULT %s: %s\n", file_.c_str(), fault.c_str());
    }
}

// For callers without a file: nothing is echoed, and a line that cannot be split or run throws
// instead of being counted as an error.
void Session::command(std::string_view text) {
    std::string why;
    auto words = tokenize(text, why);
    if (!words) throw CommandError(why);
    if (words->empty()) return;
    dispatch(std::move(*words));
    // No file, no FAULT lines: the caller reads faults() (the demo does).
    faultsReported_ = faults_.size();
}

// The list must not be empty, since words[0] is read at the end; both callers return early on an
// empty one. "tap Door" is looked up as "tap Door", then as "tap", and the handler starts reading
// at "Door".
void Session::dispatch(std::vector<Word> words) {
    // The longest key made of the first words wins: "expect count log" before "expect".
    for (size_t n = std::min<size_t>(3, words.size()); n >= 1; --n) {
        std::string key;
        for (size_t i = 0; i < n; ++i) key += (i ? " " : "") + words[i].text;
        auto it = commands_.find(key);
        if (it == commands_.end()) continue;
        // The words are moved out only once a key has matched. Until then the loop and the
        // messages below still need them.
        Command cmd(std::move(words), n, it->second.usage);
        it->second.handler(*this, cmd);
        return;
    }
    const std::string& first = words[0].text;
    // The first word alone would say little here, so the message names two: "expect foo" instead
    // of "expect".
    if ((first == "expect" || first == "print") && words.size() > 1)
        throw CommandError(fmt::format("unknown command \"{} {}\"", first, words[1].text));
    throw CommandError(fmt::format("unknown command \"{}\"", first));
}

void Session::error(const std::string& message) {
    ++tally_.errors;
    std::fprintf(out_, "ERROR %s:%d: %s\n", file_.c_str(), line_, message.c_str());
}

// A failure is printed and counted but does not throw, so the handler and the lines after it carry
// on. A pass prints nothing.
void Session::expect(bool ok, const std::string& expected, const std::string& got) {
    if (ok) {
        ++tally_.passed;
        return;
    }
    ++tally_.failed;
    std::fprintf(out_, "FAIL %s:%d: expected %s got %s\n", file_.c_str(), line_, expected.c_str(),
                 got.c_str());
}

void Session::say(const std::string& text) {
    std::fprintf(out_, "  %s\n", text.c_str());
}

// ---- the run ------------------------------------------------------------------------------------

engine::World& Session::ensureWorld() {
    // An existing world is returned as it is. The setup below runs once for each world, and the
    // setters further down reach a living one directly.
    if (world_) return *world_;
    world_ = std::make_unique<engine::World>(engine::WorldServices{
        registry_, log_, *prefs_, options_.contentDir, &settings_, options_.audio, options_.inputDevices});
    engine::lendAnalytics(*world_, analytics_);  // one record across restarts
    world_->device().setInternetReachability(reachability_);
    world_->random().seed(seed_);
    // The exchange empties the list, so forced values go to one world only. The seed, frame rate
    // and reachability are kept and apply to the next world as well.
    if (!pendingForced_.empty()) world_->random().force(std::exchange(pendingForced_, {}));
    world_->clock().setFrameRate(fps_);
    // Hooks come last and so find the world fully set up.
    for (auto& hook : worldHooks_) hook(*world_);
    return *world_;
}

engine::World& Session::app() {
    // Both are tested because a world can exist without a running app, for example after a first
    // start whose scene failed to load.
    if (!started_ || !world_) throw CommandError("the app is not running: use start first");
    return *world_;
}

// Uses the world that is already there, if there is one, and does not end the current run first.
void Session::startApp(int buildIndex) {
    engine::World& w = ensureWorld();
    w.input().controls().attach(
        *prefs_);  // the bindings as stored now (a `pref` may have come after the world)
    std::string why;
    if (!w.scenes().loadNow(buildIndex, why))
        throw CommandError(fmt::format("cannot start on scene {}: {}", buildIndex, why));
    // Set only after the scene has loaded, so a failed first start leaves app() refusing.
    started_ = true;
}

// The hooks run while the world still exists, and only if there is one; a second call therefore
// runs none. Marks are dropped with the run, but the seed, frame rate and reachability stay.
void Session::endRun() {
    if (world_)
        for (auto& hook : endHooks_) hook();
    world_.reset();
    started_ = false;
    marks_.clear();
}

// Stored for worlds to come and passed on to the present one, so it works before and after the
// start. setSeed and setFrameRate follow the same pattern.
void Session::setReachability(engine::Reachability r) {
    reachability_ = r;
    if (world_) world_->device().setInternetReachability(r);
}

void Session::setSeed(uint32_t seed) {
    seed_ = seed;
    if (world_) world_->random().seed(seed);
}

// Without a world the values queue up in order: 1 2 followed by 3 waits as 1 2 3 until ensureWorld
// hands them over.
void Session::forceRandom(std::vector<int> values) {
    if (world_)
        world_->random().force(std::move(values));
    else
        pendingForced_.insert(pendingForced_.end(), values.begin(), values.end());
}

void Session::setFrameRate(int fps) {
    fps_ = fps;
    if (world_) world_->clock().setFrameRate(fps);
}

// ---- names --------------------------------------------------------------------------------------

engine::GameObject Session::resolve(std::string_view name) {
    // Accepts an @ reference to a component's field, an object's name, or a path from a named
    // object down through its children. Throws rather than return an empty object.
    engine::World& w = app();
    if (name.empty()) throw CommandError("an empty object name");
    if (name[0] == '@') {
        // @OBJ.Type.field[k]: the object part may itself hold dots, so split from the right.
        std::string_view ref = name.substr(1);
        // "@Door.v2.Lock.target[1]" gives the index 1, the field "target", the type "Lock" and the
        // object "Door.v2".
        std::optional<size_t> index;
        if (ref.ends_with(']')) {
            size_t open = ref.rfind('[');
            if (open == std::string_view::npos) throw CommandError(fmt::format("\"{}\": unmatched ]", name));
            std::string k(ref.substr(open + 1, ref.size() - open - 2));
            auto d = toNumber(k);
            if (!d || *d < 0 || *d != std::floor(*d))
                throw CommandError(fmt::format("\"{}\": the index must be a whole number", name));
            index = static_cast<size_t>(*d);
            ref = ref.substr(0, open);
        }
        size_t dotField = ref.rfind('.');
        // The test for 0 matters: dotField - 1 would wrap around and make rfind search the whole
        // text.
        size_t dotType = dotField == std::string_view::npos || dotField == 0 ? std::string_view::npos
                                                                             : ref.rfind('.', dotField - 1);
        if (dotType == std::string_view::npos || dotType == 0)
            throw CommandError(
                fmt::format("\"{}\" must read @OBJECT.Type.field or @OBJECT.Type.field[k]", name));
        std::string_view objName = ref.substr(0, dotType);
        std::string_view type = ref.substr(dotType + 1, dotField - dotType - 1);
        std::string_view fieldName = ref.substr(dotField + 1);
        // The object part goes through the same rules, so it may be a path or another reference:
        // "@@Door.Lock.key.Chain.next" first follows Lock.key on Door, then Chain.next on what
        // that points at.
        engine::GameObject owner = resolve(objName);
        // A type the registry does not know throws in there; null means that the type exists but
        // this object lacks it.
        engine::Component* c = componentOf(owner, type);
        if (!c) throw CommandError(fmt::format("\"{}\" has no {}", objName, type));
        const engine::FieldInfo* f = c->typeInfo().field(fieldName);
        if (!f || !f->isReference())
            throw CommandError(fmt::format("{} has no reference field \"{}\"", type, fieldName));
        engine::Value v = f->get(static_cast<const void*>(c));
        engine::GameObject target;
        // A single reference must come without an index and an array with one, so a wrong guess
        // about the field is an error.
        if (f->kind == engine::ValueKind::Object) {
            if (index)
                throw CommandError(
                    fmt::format("{}.{} is a single reference: drop the [{}]", type, fieldName, *index));
            target = std::get<engine::GameObject>(v.data);
        } else {
            auto& list = std::get<std::vector<engine::GameObject>>(v.data);
            if (!index)
                throw CommandError(fmt::format("{}.{} is an array: name an element, [0] to [{}]", type,
                                               fieldName, static_cast<int>(list.size()) - 1));
            if (*index >= list.size())
                throw CommandError(fmt::format("{}.{} has {} elements; [{}] is past the end", type, fieldName,
                                               list.size(), *index));
            target = list[*index];
        }
        // A reference that was never set and one whose object is gone are told apart, since they
        // point to different mistakes in the scenario.
        if (target.empty()) throw CommandError(fmt::format("\"{}\" is not filled", name));
        if (!target.alive()) throw CommandError(fmt::format("\"{}\" points at a destroyed object", name));
        return target;
    }
    // The full name is tried before it is split, so an object with a slash in its own name can
    // still be found.
    if (engine::GameObject o = w.objects().findAny(name)) return o;
    size_t slash = name.find('/');
    if (slash == std::string_view::npos || slash == 0)
        throw CommandError(fmt::format("no object named \"{}\"", name));
    engine::GameObject o = w.objects().findAny(name.substr(0, slash));
    if (!o) throw CommandError(fmt::format("no object named \"{}\"", name.substr(0, slash)));
    std::string_view path = name.substr(slash + 1);
    // "Root/Panel/Ok" finds Root anywhere, then its child Panel, then Panel's child Ok. A slash at
    // the end adds no step.
    while (!path.empty()) {
        size_t next = path.find('/');
        std::string_view part = path.substr(0, next);
        engine::GameObject c = o.child(part);
        if (!c) throw CommandError(fmt::format("\"{}\" has no child named \"{}\"", o.name(), part));
        o = c;
        path = next == std::string_view::npos ? std::string_view{} : path.substr(next + 1);
    }
    return o;
}

// Compares the addresses of the type records, so only the exact type matches. With several
// components of that type the first one is returned.
engine::Component* Session::componentOf(engine::GameObject o, std::string_view kind) {
    const engine::TypeInfo* type = registry_.find(kind);
    if (!type) throw CommandError(fmt::format("no component or behaviour type named \"{}\"", kind));
    for (engine::Component* c : o.components())
        if (&c->typeInfo() == type) return c;
    return nullptr;
}

engine::Value Session::parseValue(engine::ValueKind kind, std::span<const std::string_view> enumNames,
                                  const std::string& word) {
    using engine::ValueKind;
    if (kind == ValueKind::Object) {
        // The word is taken before any lookup and gives an empty reference, which is how a
        // scenario clears a field.
        if (word == "none") return engine::Value{kind, engine::GameObject{}};
        return engine::Value{kind, resolve(word)};
    }
    if (kind == ValueKind::ObjectList)
        throw CommandError("a list of objects cannot be written in a scenario");
    std::string why;
    if (kind == ValueKind::Int) {
        // Integer fields hold an int: a value beyond it would wrap on the way in.
        auto d = engine::valueFromWord(ValueKind::Float, word, enumNames, why);
        // Reading the word as a float first lets 3000000000 be seen and refused by name. Fractions
        // and words that are not numbers skip this check and are left to the conversion below.
        if (d && d->asFloat() == std::floor(d->asFloat()) &&
            (d->asFloat() < std::numeric_limits<int>::min() ||
             d->asFloat() > std::numeric_limits<int>::max()))
            throw CommandError(fmt::format("\"{}\" is out of range for an integer field ({} to {})", word,
                                           std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    auto v = engine::valueFromWord(kind, word, enumNames, why);
    if (!v) throw CommandError(why);
    return *v;
}

}  // namespace patrol
