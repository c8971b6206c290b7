#pragma once
// One scenario file played from its first line to its last: the session's settings, its stored
// settings, its development log and analytics record, and the world of the current run.
//
// A session starts with no world. `start` (or any command that needs the run's shared state) makes
// one; `restart` drops it, and with it every object, the shared game state and everything the run kept
// in World::runLocal. Stored settings, the log record and the analytics record belong to the session
// and outlive restarts; they end with the file.
//
// Commands are looked up by their first one, two or three words ("frames", "expect pos",
// "expect count log"), the longest match winning. Each handler reads its words through Command, and
// reports a command that cannot run by throwing CommandError; define() replaces a handler, which is
// how a kit brings commands that answer "not available yet" until then.
//
// Faults: a fault the engine catches at a callback boundary while a command runs (a line of the log
// marked as a fault) is reported after the command as "FAULT file:line: <the fault's log line>" and
// counted as a failure, unless the file expects it: runFile() and runLines() read the whole file
// before playing it, and a fault is expected when an `expect fault "TEXT"` with TEXT equal to its log
// line comes later in the file than the command during which it happened.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/kits/analytics/analytics.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/dev_log.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "harness/scenario/matching.h"
#include "harness/scenario/tokenizer.h"

namespace patrol {

// A command that cannot run: reported as "ERROR file:line: <what>".
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScenarioOptions {
    std::string contentDir;
    std::string prefsPath;            // empty: settings held in memory, empty at the start of every file
    bool trace = false;               // print log lines and analytics events as they happen
    engine::LogSink* echo = nullptr;  // also gets every log line (--log); must outlive the session
    std::string analyticsFile;        // empty: analytics events kept in memory only
    std::string dataDir;              // its settings.json overrides the content's; empty: none
    engine::PrefsNotice prefsNotice;  // told what the settings file at prefsPath should say to the player
    engine::InputBackend* inputDevices = nullptr;  // a window's keyboard and controllers; null: scripted
    engine::AudioBackend* audio = nullptr;         // a window's sound device; null: headless (heard by tests)
};

// Expectations and errors counted over one or more files.
struct Tally {
    int passed = 0;
    int failed = 0;  // failed expectations
    int errors = 0;  // commands that could not run (also failures)
    int faults = 0;  // faults caught at a callback boundary that the file did not expect (also failures)
    int failures() const { return failed + errors + faults; }
};

class Session;

// The words of one command, read left to right after the words that chose the handler.
class Command {
public:
    Command(std::vector<Word> words, size_t first, std::string usage)
        : words_(std::move(words)), next_(first), usage_(std::move(usage)) {}

    const std::vector<Word>& words() const { return words_; }
    size_t remaining() const { return words_.size() - next_; }
    bool more() const { return next_ < words_.size(); }
    const std::string& peek() const;

    // Each takes the next word or throws CommandError naming what was expected.
    std::string word(std::string_view what);
    int integer(std::string_view what);
    double number(std::string_view what);
    // A number, bound or range for an expectation to compare with (see matching.h).
    NumberMatch numberMatch(std::string_view what);
    bool boolean(std::string_view what);
    // One of the given words; returns its position in the list.
    size_t choice(std::string_view what, std::initializer_list<std::string_view> options);
    std::optional<std::string> optionalWord();
    // Every remaining word joined by blanks (at least one).
    std::string rest(std::string_view what);
    // Throws when words are left over.
    void done() const;

    [[noreturn]] void usageError(const std::string& message) const;
    const std::string& usage() const { return usage_; }

private:
    std::vector<Word> words_;
    size_t next_;
    std::string usage_;
};

class Session {
public:
    using Handler = std::function<void(Session&, Command&)>;

    Session(const engine::Registry& registry, ScenarioOptions options, std::FILE* out);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays a whole file (a header line, every command echoed, errors and failures). False when the file
    // cannot be read, which is counted as an error.
    bool runFile(const std::string& path);
    // Plays the lines of a file in order, numbered from 1, knowing which faults the file expects. The run
    // goes on after the last line (runFile ends it).
    void runLines(std::string_view file, const std::vector<std::string>& lines);
    // Plays one line: echoed as "<line>: <text>" unless it is blank or a comment; then the faults it
    // caused, each expected only by the `expect fault` lines runLines() found after this line.
    void runLine(std::string_view file, int line, std::string_view text);
    // Runs a command without echo; throws CommandError. Used by the demo and by tests.
    void command(std::string_view text);

    // `usage` is shown when the words do not fit ("expect pos NAME X Y Z [world]").
    void define(std::string key, std::string usage, Handler handler);
    // Every command answers "<command> not available yet".
    void defineUnavailable(std::string key, std::string usage);
    // Called for every new world right after the session's settings were applied to it.
    void onNewWorld(std::function<void(engine::World&)> hook) { worldHooks_.push_back(std::move(hook)); }
    // Called when a run ends, while its world still stands: what holds on to the world lets go of it.
    void onEndRun(std::function<void()> hook) { endHooks_.push_back(std::move(hook)); }

    // --- what handlers use -------------------------------------------------------------------------
    // The current run's world; throws CommandError when the app has not been started.
    engine::World& app();
    // The current world, made if none (for commands on the run's shared state before `start`).
    engine::World& ensureWorld();
    engine::World* worldOrNull() { return world_.get(); }
    bool started() const { return started_; }
    void startApp(int buildIndex);
    void endRun();

    // Object names of the scenario language: NAME, A/B/C, @OBJ.Type.field and @OBJ.Type.field[k].
    engine::GameObject resolve(std::string_view name);
    // The component of that kind on the object: an unknown kind is an error, an absent one null.
    engine::Component* componentOf(engine::GameObject o, std::string_view kind);
    // A value of `kind` from words; object kinds are resolved as names ("none" for empty).
    engine::Value parseValue(engine::ValueKind kind, std::span<const std::string_view> enumNames,
                             const std::string& word);

    // Counts one expectation; prints "FAIL file:line: expected <expected> got <got>" when it failed.
    void expect(bool ok, const std::string& expected, const std::string& got);
    // A line of `print` output.
    void say(const std::string& text);

    const engine::Registry& registry() const { return registry_; }
    engine::Prefs& prefs() { return *prefs_; }
    engine::DevLog& log() { return log_; }
    const engine::MemorySink& logRecord() const { return logRecord_; }
    void clearLog() { logRecord_.clear(); }
    // Every fault logged in this session (never cleared), as its log line.
    const std::vector<std::string>& faults() const { return faults_; }
    engine::Analytics& analytics() { return analytics_; }
    std::FILE* out() const { return out_; }
    const ScenarioOptions& options() const { return options_; }
    const Tally& tally() const { return tally_; }

    // Session settings, applied to the current world and to every new one.
    void setReachability(engine::Reachability r);
    void setSeed(uint32_t seed);
    void forceRandom(std::vector<int> values);
    void setFrameRate(int fps);
    // The sound device of every world made from now on (see ScenarioOptions::audio).
    void setAudio(engine::AudioBackend* audio) { options_.audio = audio; }
    int frameRate() const { return fps_; }

    // `mark NAME`: the object and where it was, for `expect moved`. Forgotten when the run ends.
    struct Mark {
        engine::GameObject object;
        glm::vec3 local{0.f}, world{0.f};
    };
    std::map<std::string, Mark, std::less<>>& marks() { return marks_; }

private:
    struct Entry {
        std::string usage;
        Handler handler;
    };
    void installCore();
    void installExpectations();  // expect …: what a run shows, held against a line's words
    void installUi();            // press, toggle, slider, expect sound: the on-screen controls and audio
    void dispatch(std::vector<Word> words);
    void error(const std::string& message);
    void reportFaults();  // the faults logged since the last call, FAULT lines for the unexpected ones

    const engine::Registry& registry_;
    ScenarioOptions options_;
    std::FILE* out_;
    std::string file_;
    int line_ = 0;
    Tally tally_;

    engine::DevLog log_;
    engine::MemorySink logRecord_;
    std::unique_ptr<engine::CallbackSink> traceSink_;
    engine::CallbackSink faultSink_;
    std::vector<std::string> faults_;
    size_t faultsReported_ = 0;                                // faults_ before this index were looked at
    std::vector<std::pair<int, std::string>> expectedFaults_;  // line and TEXT of each `expect fault`
    std::map<std::string, Mark, std::less<>> marks_;
    std::unique_ptr<engine::Prefs> prefs_;
    engine::Analytics analytics_;
    engine::AppSettings settings_;
    std::unique_ptr<engine::World> world_;  // declared last: goes first
    bool started_ = false;

    engine::Reachability reachability_ = engine::Reachability::ReachableViaLocalAreaNetwork;
    uint32_t seed_ = 1;
    std::vector<int> pendingForced_;
    int fps_ = 60;

    std::map<std::string, Entry, std::less<>> commands_;
    std::vector<std::function<void(engine::World&)>> worldHooks_;
    std::vector<std::function<void()>> endHooks_;
};

// Adds the commands of a kit to a session (see runner.h).
using KitInstaller = std::function<void(Session&)>;

}  // namespace patrol
