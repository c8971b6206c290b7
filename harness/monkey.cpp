/*
 * Plays the game with random but repeatable input and stops at the first broken rule. begin()
 * checks the setup and launches; each step() then draws one weighted event, which becomes a
 * scenario command or a stretch of frames, and the checks run after every frame and every event.
 * The random state, the held inputs, the last seen picture and the flags read so far live in the
 * Monkey and carry over between events. Since all choices come from one seeded generator, the same
 * seed replays the same choices as long as the game answers alike, and a failure report can name
 * the command that repeats it.
 */
#include "harness/monkey.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/behaviour_base.h"
#include "engine/core/object_store_internal.h"
#include "engine/kits/ads/mobile_ads.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/backend.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_manager.h"
#include "harness/object_path.h"
#include "harness/scenario/tokenizer.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature. The
// second test is nested because a compiler without __has_feature could not parse the call in the
// same condition.
#define PATROL_MONKEY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATROL_MONKEY_ASAN 1
#endif
#endif
#ifdef PATROL_MONKEY_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace patrol {

namespace {

using engine::GameObject;

// How many of the latest emitted lines a failure report lists.
constexpr size_t kRecent = 16;

// ---- what a dying process says --------------------------------------------------------------------
// Filled before every event, so that a crash or a sanitizer report can name it with nothing but write().

char crashNote[320] = "";

// Writes nothing while the note is still empty. It uses a plain write() because it runs inside a
// signal handler or a sanitizer callback, where stdio and allocation may not be used.
void sayCrashNote() {
    if (crashNote[0]) {
        ssize_t ignored = write(STDERR_FILENO, crashNote, std::strlen(crashNote));
        (void)ignored;
    }
}

// Puts the default action back and raises the signal again, so that the process still dies of the
// original signal and whoever started it sees that in its exit status.
extern "C" void onFatalSignal(int sig) {
    sayCrashNote();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashNote() {
#ifdef PATROL_MONKEY_ASAN
    // The sanitizers handle the faults themselves and call this once their report is out.
    __sanitizer_set_death_callback(sayCrashNote);
#else
    // Without the sanitizer nobody else handles these signals. With it, handlers set here would
    // replace the sanitizer's own and its report would be lost, hence the callback in the other
    // branch.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onFatalSignal);
#endif
    std::signal(SIGABRT, onFatalSignal);  // failed asserts, std::terminate
}

// Processor time of the whole process (the ad network's thread included), in seconds.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- names and state -----------------------------------------------------------------------------

bool resolvesTo(Session& s, const std::string& name, GameObject o) {
    // A name that cannot be resolved raises an exception; here that only means that the name does
    // not lead to this object.
    try {
        return s.resolve(name) == o;
    } catch (const std::exception&) {
        return false;
    }
}

// The shortest scenario name that finds this object: its own name, else its path from the root; none
// when both find another object first.
std::optional<std::string> uniqueName(Session& s, GameObject o) {
    if (resolvesTo(s, o.name(), o)) return quoteWord(o.name());
    std::string path = objectPath(o);
    if (resolvesTo(s, path, o)) return quoteWord(path);
    return std::nullopt;
}

// The monkey's own headless screen of the run, the same size as the one `tap` lands on.
struct MonkeyScreen {
    // Declared before the screen, which is built on it: members are destroyed in reverse order, so
    // the screen goes first and does not outlive its backend.
    std::unique_ptr<engine::HeadlessRenderBackend> backend;
    std::unique_ptr<engine::Screen> screen;
};

// Reads a field of the shared game state by name; a field of another kind reads as false. The
// field is not tested for existence here: begin() has to have refused a build that lacks it.
bool sharedBool(const engine::Registry& r, const std::string& field) {
    const auto& shared = r.sharedState();
    const engine::FieldInfo* f = shared.info->field(field);
    engine::Value v = f->get(shared.instance());
    return v.kind == engine::ValueKind::Bool && v.asBool();
}

// Like sharedBool(), with 0 for a field of another kind. 0 lies outside the levels 1 to
// rules_.levels, so callers do not take it for a level.
int sharedInt(const engine::Registry& r, const std::string& field) {
    const auto& shared = r.sharedState();
    const engine::FieldInfo* f = shared.info->field(field);
    engine::Value v = f->get(shared.instance());
    return v.kind == engine::ValueKind::Int ? static_cast<int>(v.asInt()) : 0;
}

// An object goes with its ancestors, so the whole chain up to the root is searched for a queued
// destruction.
bool doomed(engine::World& w, GameObject o) {
    for (GameObject a = o; a; a = a.parent())
        if (engine::StoreInternal::data(w.objects(), a.id())->destroyQueued) return true;
    return false;
}

std::string flagText(const std::optional<int>& v) {
    return v ? fmt::format("{}", *v) : std::string("absent");
}

}  // namespace

// ---- what a finger reaches ------------------------------------------------------------------------

std::vector<Reach> reachableControls(const engine::InterfaceLayout& layout, glm::vec2 screen) {
    // A finger lands on the screen, not on what the layout keeps beside it (a dialog parked off screen).
    auto onScreen = [&](glm::vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y; };
    // Each entry returned has at least one point, and the drawn middle, when it can be reached, is
    // the first. tapOn() relies on both when it picks a point.
    std::vector<Reach> out;
    for (const engine::UiElement& e : layout.elements) {
        if (!e.control || !e.touchable) continue;
        Reach r{e.control, {}, false};
        // Where `tap NAME` lands: the middle of what is drawn.
        const glm::vec2 middle = (e.min + e.max) * 0.5f;
        // The touch is routed through the whole layout: a control counts only where it is the one
        // that receives the touch, not where another element takes it first.
        if (onScreen(middle) && engine::routeTouch(layout, middle) == e.control) {
            r.middle = true;
            r.points.push_back(middle);
        }
        // A grid over the touch area, for what lies partly under something else and for sliders.
        constexpr int kGrid = 5;
        // The points sit in the middle of the grid's cells, never on an edge: for a touch area
        // from 0 to 100 they are 10, 30, 50, 70 and 90 on each axis, 25 in all. The drawn middle
        // may come on top of these, since the touch area and the drawn area have separate bounds.
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                glm::vec2 t((i + 0.5f) / kGrid, (j + 0.5f) / kGrid);
                glm::vec2 p = e.hitMin + (e.hitMax - e.hitMin) * t;
                if (onScreen(p) && engine::routeTouch(layout, p) == e.control) r.points.push_back(p);
            }
        if (!r.points.empty()) out.push_back(std::move(r));
    }
    return out;
}

// ---- the monkey -----------------------------------------------------------------------------------

Monkey::Monkey(Session& session, MonkeyOptions options, MonkeyRules rules, std::FILE* out)
    : session_(session),
      options_(options),
      rules_(std::move(rules)),
      out_(out),
      state_(0x9E3779B97F4A7C15ull ^ options.seed) {
    // These tables have one slot more than there are levels, so a level number is its own index.
    // Slot 0 belongs to no level; in levelsStarted it collects starts with a level number out of
    // range.
    flags_.assign(rules_.levels + 1, std::nullopt);
    lockKeys_.resize(rules_.levels + 1);
    for (int n = 1; n <= rules_.levels; ++n) lockKeys_[n] = rules_.levelLockKey(n);
    won_.assign(rules_.levels + 1, false);
    stats_.levelsStarted.assign(rules_.levels + 1, 0);
    stats_.levelsWon.assign(rules_.levels + 1, 0);
}

// The SplitMix64 generator: the state moves on by a constant and the result is a mix of it. Every
// choice of the monkey draws from this one sequence, so adding, removing or reordering a draw
// changes all later events of a seed.
uint64_t Monkey::next64() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number from 0 to n - 1. For n = 0 it returns 0 and takes no draw from the sequence.
uint64_t Monkey::below(uint64_t n) {
    return n == 0 ? 0 : next64() % n;
}

// Returns false in two cases that run() tells apart: setupError_ is set when the monkey cannot
// play here at all, failure_ when the setup or the launch broke a rule.
bool Monkey::begin() {
    const engine::Registry& r = session_.registry();
    for (const std::string& type : rules_.singleServices)
        if (!r.find(type)) {
            setupError_ = fmt::format("this build has no behaviour type {} to count", type);
            return false;
        }
    // sharedBool() and sharedInt() use these two fields after every frame without testing for
    // them, so a build without them is turned away here.
    const auto& shared = r.sharedState();
    for (const std::string& field : {rules_.wonFlag, rules_.levelField})
        if (!shared.info || !shared.info->field(field)) {
            setupError_ = fmt::format("this build's shared game state has no field {}", field);
            return false;
        }
    engine::LoadError error;
    auto table = engine::readBuildTable(session_.options().contentDir, error);
    if (!table) {
        setupError_ = error.text();
        return false;
    }
    // The cast also refuses a negative index: -1 becomes a huge number, beyond the end of the
    // table.
    if (static_cast<size_t>(options_.scene) >= table->scenes.size()) {
        setupError_ = fmt::format("{} lists no scene with build index {} (it has 0 to {})", table->file,
                                  options_.scene, static_cast<int>(table->scenes.size()) - 1);
        return false;
    }
    installCrashNote();
    std::snprintf(crashNote, sizeof crashNote,
                  "monkey: the process died while launching (seed %u); replay: patrol monkey --seed %u "
                  "--events 1 --from 0\n",
                  options_.seed, options_.seed);
    // The installation is drawn before the first event, so its draws are part of what a seed
    // repeats. The seed and screen commands are then put in front, and all of them run before the
    // launch, so that the first scene already finds the settings in place.
    std::vector<std::string> setup = settleInstallation();
    setup.insert(setup.begin(), fmt::format("seed {}", options_.seed));  // the game's own random numbers
    setup.insert(setup.begin() + 1, fmt::format("screen {}x{}", rules_.screen.x, rules_.screen.y));
    std::fprintf(out_, "monkey: seed %u, %lld events, launched on scene %d, %s\n", options_.seed,
                 options_.events, options_.scene, installation_.c_str());
    // While this is set, lines are labelled "setup" instead of carrying an event number.
    settingUp_ = true;
    for (const std::string& line : setup) command(line);
    if (!failure_) launch(options_.scene);
    settingUp_ = false;
    return !failure_;
}

bool Monkey::step() {
    return event([this] { play(); });
}

// Counts as one numbered event with all the checks of step(), but the caller gives the number of
// frames and nothing is drawn to choose it.
bool Monkey::playFrames(long long n) {
    return event([this, n] { runFrames(n); });
}

// The frame around every event: name it for a crash, act, check, count. After a failure it does
// nothing more, so the numbers and the recent lines stay as they were at the failure.
bool Monkey::event(const std::function<void()>& act) {
    if (failure_) return false;
    const long long k = next_;
    // Events count from 0, so replaying event k takes k + 1 events, with the listing starting 20
    // earlier: event 57 gives "--events 58 --from 37", event 5 gives "--events 6 --from 0".
    std::snprintf(crashNote, sizeof crashNote,
                  "monkey: the process died at event %lld of seed %u; replay: patrol monkey --seed %u "
                  "--events %lld --from %lld\n",
                  k, options_.seed, options_.seed, k + 1, std::max(0LL, k - 20));
    act();
    afterEvent();
    ++stats_.events;
    // Moves on only after the checks, because fail() records next_ as the number of the event at
    // fault.
    ++next_;
    // The records of what was said are not the monkey's business; they would only grow.
    if (next_ % 256 == 0) {
        // Comes after the checks of this event. The ads command goes straight to the session, so
        // this housekeeping does not show up among the recent events.
        session_.clearLog();
        session_.analytics().clearDelivered();
        session_.command("ads clear");
    }
    return !failure_;
}

// Exit status: 0 when all events passed, 1 for a failure, 2 when the monkey could not play. A
// failure during the launch skips the loop and is reported like any other.
int Monkey::run() {
    const auto began = std::chrono::steady_clock::now();
    const bool began_ = begin();
    if (!setupError_.empty()) {
        std::fprintf(out_, "monkey: cannot play: %s\n", setupError_.c_str());
        std::fflush(out_);
        return 2;
    }
    if (began_)
        while (next_ < options_.events && step()) {
        }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // From here on no event is running, so a death while the report is written must not be blamed
    // on the last one.
    std::snprintf(crashNote, sizeof crashNote,
                  "monkey: the process failed after its last event (seed %u, %lld events)\n", options_.seed,
                  next_);
    if (failure_) {
        printFailure();
        std::fflush(out_);
        return 1;
    }
    const MonkeyStats& s = stats_;
    // Reads the clock of the present world only, hence "since the last launch" in the report.
    double played = 0;
    if (auto* w = session_.worldOrNull()) played = w->clock().realtimeSinceStartup();
    std::fprintf(out_,
                 "monkey: seed %u: %lld events, %lld frames, in %.1f s of real time (slowest frame %.1f ms); "
                 "no failure\n",
                 options_.seed, s.events, s.frames, wall, s.slowestFrame * 1000.0);
    std::fprintf(out_,
                 "  %lld taps on %zu different controls, %lld toggles, %lld slider moves, %lld keys, %lld "
                 "actions, %lld ad actions, %lld network changes, %lld relaunches (%lld asked for by the "
                 "game), %lld scene loads; %.0f s played since the last launch\n",
                 s.taps, s.controlsTapped.size(), s.toggles, s.sliders, s.keys, s.actions, s.adActions,
                 s.networkChanges, s.relaunches, s.quits, s.sceneLoads, played);
    std::string started, won;
    for (int n = 1; n <= rules_.levels; ++n) {
        if (s.levelsStarted[n]) started += fmt::format(" {}×{}", n, s.levelsStarted[n]);
        if (s.levelsWon[n]) won += fmt::format(" {}×{}", n, s.levelsWon[n]);
    }
    std::fprintf(out_, "  levels started:%s; levels won:%s\n", started.empty() ? " none" : started.c_str(),
                 won.empty() ? " none" : won.c_str());
    std::fflush(out_);
    return 0;
}

// ---- the events -----------------------------------------------------------------------------------

void Monkey::play() {
    engine::World& w = session_.app();
    auto& net = engine::ads::network(w);
    const bool adInFront = net.rewardedShowing() || net.interstitialShowing();

    // The order matters: the kinds are indexes into the weights, also in the plain list for a
    // fresh scene below, whose sixth entry is Short.
    enum Kind { Tap, Toggle, Slide, Key, Action, Short, Medium, Long, Ad, Network, Relaunch };
    // Weights in tenths; a kind with nothing to act on weighs nothing.
    std::array<uint64_t, 11> weight{};
    // A finger taps once a frame; with multi-touch on, two fingers may.
    const bool fingerFree = tapsThisFrame_ < (w.device().multiTouchEnabled ? 2 : 1);
    // With a full-screen ad in front, the controls, keys and actions are left alone. When a finger
    // is free the weights add up to 181, so the ad itself is acted on in 100 of 181 events, about
    // 55%.
    if (adInFront) {
        weight[Ad] = fingerFree ? 100 : 0;
        weight[Short] = 50;
        weight[Medium] = 20;
        weight[Network] = 10;
        weight[Relaunch] = 1;
    } else {
        // The control kinds get a weight only when something of that kind can be reached, because
        // tapOn() cannot pick from an empty list. With everything available the weights add up to
        // 836, so a button is tapped in about 36% of the events.
        weight[Tap] = fingerFree && !reachable<engine::Button>(w).empty() ? 300 : 0;
        weight[Toggle] = fingerFree && !reachable<engine::Toggle>(w).empty() ? 30 : 0;
        weight[Slide] = fingerFree && !reachable<engine::Slider>(w).empty() ? 30 : 0;
        weight[Key] = 40;
        weight[Action] = 120;
        weight[Short] = 220;
        weight[Medium] = 70;
        weight[Long] = 4;
        weight[Ad] = fingerFree && net.bannerShown() ? 5 : 0;
        weight[Network] = 15;
        weight[Relaunch] = 2;
    }
    // A scene is seen (and its start() has run) only once a frame went by since it was loaded.
    if (freshScene_) weight = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    uint64_t total = 0;
    for (uint64_t x : weight) total += x;
    // The weights lie end to end and the loop walks along them: with everything available, a pick
    // of 320 passes the 300 of Tap and falls with 20 into the 30 of Toggle. A kind of weight 0 is
    // always passed over, and Short always has a weight, so the walk ends inside the table.
    uint64_t pick = below(total);
    int kind = 0;
    while (pick >= weight[kind]) pick -= weight[kind++];

    switch (kind) {
        case Tap:
            tap();
            break;
        case Toggle:
            toggle();
            break;
        case Slide:
            slide();
            break;
        case Key:
            holdKey();
            break;
        case Action:
            holdAction();
            break;
        case Short:
            runFrames(1 + static_cast<long long>(below(30)));
            break;
        case Medium:
            runFrames(30 + static_cast<long long>(below(150)));
            break;
        case Long:
            runFrames(300 + static_cast<long long>(below(4500)));
            break;  // up to 80 s
        case Ad:
            actOnAd();
            break;
        case Network:
            changeNetwork();
            break;
        case Relaunch:
            relaunch();
            break;
    }
}

// Taps, keys and ad actions run game code without a frame, so their faults and changed flags have
// to be looked for here. A quit asked for in this way is answered with a relaunch, as the player
// would open the game again.
void Monkey::afterEvent() {
    if (failure_) return;
    // What the event itself did (frames check as they go).
    checkFaults();
    checkLevelFlags();
    if (!failure_ && session_.app().device().quitRequested()) {
        ++stats_.quits;
        relaunch();
    }
}

// Keeps two things apart: seen_, what can be reached right now, worked out again after each tap,
// and sight_, the controls that were there when the player last got a new picture. The layout is
// costly enough to be asked for only when seenValid_ is down.
const std::vector<Reach>& Monkey::seenNow(engine::World& w) {
    if (!seenValid_) {
        auto& mine = w.runLocal<MonkeyScreen>();
        if (!mine.screen) {
            mine.backend = std::make_unique<engine::HeadlessRenderBackend>(rules_.screen);
            mine.screen = std::make_unique<engine::Screen>(w.objects(), w.contentDir(), *mine.backend);
        }
        // Must use the same size as the screen command in begin(), or points found here would land
        // elsewhere when tapped.
        seen_ = reachableControls(mine.screen->layout(), glm::vec2(rules_.screen));
        seenValid_ = true;
    }
    if (!sightTaken_) {
        // Nothing but a tap changes the picture between two frames.
        sight_.clear();
        for (const Reach& r : seen_) sight_.push_back(r.control->id());
        sightTaken_ = true;
    }
    return seen_;
}

// Controls of one kind that are reachable now and were already in sight at the first look since
// the last frame. A dialog opened by a tap can so cover other controls at once, but its own
// buttons wait for the next frame, as no player has seen them yet.
template <class T>
std::vector<Reach> Monkey::reachable(engine::World& w) {
    std::vector<Reach> out;
    for (const Reach& r : seenNow(w))
        if (dynamic_cast<T*>(r.control) &&
            std::find(sight_.begin(), sight_.end(), r.control->id()) != sight_.end())
            out.push_back(r);
    return out;
}

// Called after every frame and at a launch: both caches are dropped and the fingers are free
// again.
void Monkey::newPicture() {
    sightTaken_ = false;
    seenValid_ = false;
    tapsThisFrame_ = 0;
}

// Every line enters the recent list, but it is printed at once only when --from is given (0 or
// more) and its event has been reached. Setup lines are printed whenever --from is given.
void Monkey::emit(const std::string& line) {
    std::string numbered = settingUp_ ? "setup: " + line : fmt::format("{}: {}", next_, line);
    if (options_.from >= 0 && (settingUp_ || next_ >= options_.from))
        std::fprintf(out_, "%s\n", numbered.c_str());
    recent_.push_back(std::move(numbered));
    if (recent_.size() > kRecent) recent_.erase(recent_.begin());
}

// The line is recorded before it runs, so a command that fails is itself the last one in the
// report. An exception becomes a failure of the run instead of leaving the event loop.
void Monkey::command(const std::string& line) {
    emit(line);
    try {
        session_.command(line);
    } catch (const std::exception& e) {
        fail(fmt::format("the monkey's own command \"{}\" could not run: {}", line, e.what()));
    }
}

// Needs at least one reachable control of the kind; play() sees to that through the weights. A tap
// by name is preferred because it stays readable in a replay, but it lands in the middle, so it is
// used only if the middle is reachable and the name leads to this very object.
template <class T>
void Monkey::tapOn() {
    engine::World& w = session_.app();
    std::vector<Reach> controls = reachable<T>(w);
    const Reach& r = controls[below(controls.size())];
    GameObject o = r.control->gameObject();
    std::optional<std::string> name = uniqueName(session_, o);
    const bool slider = std::is_same_v<T, engine::Slider>;
    const std::string path = objectPath(o);
    std::string line;
    if (name && r.middle && !slider) {
        line = "tap " + *name;
    } else {
        // A slider takes the value under the finger.
        glm::vec2 p = slider ? r.points[below(r.points.size())] : r.points.front();
        line = fmt::format("tap {} {}  # {}", p.x, p.y, path);
    }
    // Kept as distinct paths; the final report prints how many there are.
    if (std::find(stats_.controlsTapped.begin(), stats_.controlsTapped.end(), path) ==
        stats_.controlsTapped.end())
        stats_.controlsTapped.push_back(path);
    ++tapsThisFrame_;
    // Only the layout is dropped here; sight_ stays, so a second tap in the same frame still
    // chooses among what the player had seen.
    seenValid_ = false;  // the tap may change what is shown
    command(line);
}

void Monkey::tap() {
    ++stats_.taps;
    tapOn<engine::Button>();
}

void Monkey::toggle() {
    ++stats_.toggles;
    tapOn<engine::Toggle>();
}

void Monkey::slide() {
    ++stats_.sliders;
    tapOn<engine::Slider>();
}

void Monkey::holdKey() {
    auto names = engine::Input::keyNames();
    std::string key(names[below(names.size())]);
    // Held for 1 to 120 frames; runFrames() lets go before the first frame that finds this count
    // reached.
    const uint64_t until = session_.app().clock().frameCount() + 1 + below(120);
    ++stats_.keys;
    std::string release = fmt::format("key {} up", key);
    // The release command identifies the hold, so one key has one entry. A second press sets a new
    // end instead of adding an entry, which would let go of the key twice.
    for (Hold& h : holds_)
        if (h.release == release) {
            h.untilFrame = until;  // already held: held longer
            return command(fmt::format("key {} down", key));
        }
    holds_.push_back(Hold{release, until});
    command(fmt::format("key {} down", key));
}

void Monkey::holdAction() {
    auto names = engine::Input::actionNames();
    std::string name(names[below(names.size())]);
    auto action = engine::Input::actionByName(name);
    double value = 1.0;
    if (engine::Input::isAxis(*action)) {
        // 40 draws give 40 steps: 0 becomes -1, 10 becomes -0.5, 39 becomes 0.95. Draw 20 would be
        // 0, which is the release and not an input, so it is turned into a full 1.
        value = (static_cast<double>(below(40)) - 20.0) / 20.0;  // -1 … 0.95 in steps of 0.05
        if (value == 0) value = 1.0;
    }
    const uint64_t until = session_.app().clock().frameCount() + 1 + below(240);
    ++stats_.actions;
    std::string release = fmt::format("input {} 0", name);
    bool held = false;
    for (Hold& h : holds_)
        if (h.release == release) {
            h.untilFrame = until;
            held = true;
        }
    // Unlike a key, an axis that is already held still gets its new value below; only the entry
    // for its release is reused.
    if (!held) holds_.push_back(Hold{release, until});
    command(fmt::format("input {} {}", name, value));
}

void Monkey::actOnAd() {
    auto& net = engine::ads::network(session_.app());
    ++stats_.adActions;
    ++tapsThisFrame_;
    // A rewarded ad is watched to the end in 6 of 10 cases and skipped otherwise. An interstitial
    // is closed in 17 of 20 and clicked in the other 3. With neither showing, play() chose this
    // event for the banner.
    if (net.rewardedShowing()) return command(below(10) < 6 ? "ads watch" : "ads skip");
    if (net.interstitialShowing()) return command(below(20) < 17 ? "ads close" : "ads click interstitial");
    command("ads click banner");
}

void Monkey::changeNetwork() {
    static constexpr const char* states[] = {"carrier", "local", "off"};
    // An index into the states. From "off" both ways online are equally likely. Online, one draw
    // in three swaps carrier and local (1 - 0 = 1, 1 - 1 = 0), and the other two go offline.
    int to;
    if (onlineState_ == 2)
        to = static_cast<int>(below(2));  // back online
    else
        to = below(3) == 0 ? 1 - onlineState_ : 2;
    onlineState_ = to;
    ++stats_.networkChanges;
    command(fmt::format("online {}", states[to]));
}

std::vector<std::string> Monkey::settleInstallation() {
    // Half the seeds play a fresh installation; the others a player who has been here before, with the
    // first levels unlocked, so that every level gets played and won levels unlock new ones.
    if (below(2) == 0) {
        installation_ = "a fresh installation";
        return {};
    }
    // From 2 up to levelsToPlay: with 8 levels to play, below(7) gives 0 to 6 and so 2 to 8
    // unlocked levels.
    const int unlocked = 2 + static_cast<int>(below(static_cast<uint64_t>(rules_.levelsToPlay - 1)));
    installation_ = fmt::format("a returning player with levels 1 to {} unlocked", unlocked);
    std::vector<std::string> lines;
    for (auto& [key, value] : rules_.returningPlayer) lines.push_back(fmt::format("pref {} {}", key, value));
    // Every level gets its key, 0 for unlocked and 1 for locked, so checkLevelFlags() has a known
    // state to compare with.
    for (int n = 1; n <= rules_.levels; ++n)
        lines.push_back(fmt::format("pref {} {}", lockKeys_[n], n <= unlocked ? 0 : 1));
    return lines;
}

void Monkey::launch(int buildIndex) {
    // Releases still owed belong to the launch that has ended; sent to the new one they would let
    // go of inputs nobody holds.
    holds_.clear();
    newPicture();
    command(fmt::format("start {}", buildIndex));
    if (failure_) return;
    afterLaunchOrLoad();
}

void Monkey::relaunch() {
    ++stats_.relaunches;
    command("restart");
    if (failure_) return;
    // A relaunch goes to build index 0, as the app starts, even when the run itself was launched
    // on another scene.
    launch(0);
}

// Frames are reported in bundles, broken wherever a command comes in between, so that the listing
// keeps the true order: 100 frames with a key due after 40 read "frames 40", "key … up", "frames
// 60". After a relaunch the remaining frames go on in the new launch.
void Monkey::runFrames(long long n) {
    long long run = 0;  // frames run since the last line said so
    auto say = [&] {
        if (run) emit(fmt::format("frames {}", run));
        run = 0;
    };
    for (long long i = 0; i < n && !failure_; ++i) {
        // Fetched anew for each frame, since a relaunch in the previous round may have replaced
        // the world.
        engine::World& w = session_.app();
        // Let go of what is due before this frame.
        for (size_t h = 0; h < holds_.size();)
            if (holds_[h].untilFrame <= w.clock().frameCount()) {
                say();
                std::string release = holds_[h].release;
                holds_.erase(holds_.begin() + static_cast<long>(h));
                command(release);
            } else {
                ++h;
            }
        if (failure_) break;
        const auto t0 = std::chrono::steady_clock::now();
        // Both clocks are read around frame() alone, so the monkey's own layouts and checks do not
        // count as the game's time.
        const double cpu0 = processSeconds();
        const uint64_t loadsBefore = w.scenes().loadCount();
        w.frame();
        // A frame that loads a scene is the loading screen's, not play.
        const bool loaded = w.scenes().loadCount() != loadsBefore;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double worked = processSeconds() - cpu0;
        ++run;
        ++stats_.frames;
        // Cleared before afterFrame(), which sets it again if this very frame loaded a scene.
        freshScene_ = false;
        newPicture();
        // Takes in loading frames too, so a run without failure may still report a frame slower
        // than the limit.
        stats_.slowestFrame = std::max(stats_.slowestFrame, took);
        // Slow for the player, and through the game's own work: a machine too busy to give us the
        // processor is not the game's fault (CI shares its cores).
        if (!loaded && took > rules_.slowFrame && worked >= 0.5 * rules_.slowFrame && checking()) {
            say();
            fail(fmt::format("frame {} took {:.2f} s of real time ({:.2f} s of work; more than {} s)",
                             w.clock().frameCount(), took, worked, rules_.slowFrame));
            break;
        }
        afterFrame();
        if (!failure_ && session_.app().device().quitRequested()) {
            say();
            ++stats_.quits;
            relaunch();
        }
    }
    say();
}

// ---- the checks -----------------------------------------------------------------------------------

void Monkey::afterFrame() {
    checkFaults();
    if (failure_) return;
    engine::World& w = session_.app();
    // loadsSeen_ is the count at the last load handled, so a load is handled once, at the end of
    // the frame it happened in.
    if (w.scenes().loadCount() != loadsSeen_) afterLaunchOrLoad();
    if (failure_) return;
    checkServices();
    checkLevelFlags();
}

void Monkey::afterLaunchOrLoad() {
    engine::World& w = session_.app();
    loadsSeen_ = w.scenes().loadCount();
    freshScene_ = true;
    ++stats_.sceneLoads;
    const auto& scene = w.scenes().active();
    if (scene.name == rules_.gameplayScene) {
        int level = sharedInt(session_.registry(), rules_.levelField);
        // Counts every start of the gameplay scene, also repeated ones; a level number out of
        // range goes to slot 0.
        ++stats_.levelsStarted[level >= 1 && level <= rules_.levels ? level : 0];
    }
    checkFaults();
    // A scene has to begin at normal speed. This catches a pause that was not undone before
    // leaving the previous scene, such as a time scale still at 0.
    const float scale = w.clock().timeScale();
    if (!failure_ && checking() && scale != 1.f)
        fail(fmt::format("scene {} (\"{}\") loaded with the time scale at {}", scene.buildIndex, scene.name,
                         scale));
    checkServices();
    checkLevelFlags();
}

void Monkey::checkFaults() {
    const auto& faults = session_.faults();
    if (faultsSeen_ >= faults.size()) return;
    std::string first = faults[faultsSeen_];
    size_t more = faults.size() - faultsSeen_ - 1;
    // Moves past all present faults before checking() is asked, so faults met while checking is
    // off are dropped and not reported later.
    faultsSeen_ = faults.size();
    if (!checking()) return;
    fail(more ? fmt::format("fault: {} (and {} more)", first, more) : fmt::format("fault: {}", first));
}

// Counts the live behaviours of each type in the rules; none is as wrong as two. Those on an
// object about to be destroyed are left out, so a second copy that a scene brings along and that
// removes itself does not count.
void Monkey::checkServices() {
    if (failure_ || !checking()) return;
    engine::World& w = session_.app();
    std::vector<const engine::TypeInfo*> types;
    for (const std::string& type : rules_.singleServices) types.push_back(session_.registry().find(type));
    std::vector<int> live(types.size(), 0);
    for (engine::SlotId id : w.objects().behaviourOrder())
        if (engine::Component* c = w.objects().component(id))
            for (size_t k = 0; k < types.size(); ++k)
                if (&c->typeInfo() == types[k] && !doomed(w, c->gameObject())) ++live[k];
    for (size_t k = 0; k < types.size(); ++k)
        if (live[k] != 1)
            return fail(fmt::format("{} live {} behaviours; there must be exactly one", live[k],
                                    rules_.singleServices[k]));
}

void Monkey::checkLevelFlags() {
    if (failure_) return;
    engine::World& w = session_.app();
    // The level being played counts as won once its outcome flag is up.
    if (sharedBool(session_.registry(), rules_.wonFlag)) {
        int level = sharedInt(session_.registry(), rules_.levelField);
        if (level >= 1 && level <= rules_.levels && !won_[level]) {
            // Stays set for the whole run, across relaunches, so a level is counted as won once at
            // most, however often it is won.
            won_[level] = true;
            ++stats_.levelsWon[level];
        }
    }
    engine::Prefs& prefs = w.prefs();
    for (int n = 1; n <= rules_.levels; ++n) {
        const std::string& key = lockKeys_[n];
        std::optional<int> now;
        if (prefs.hasKey(key)) now = prefs.getInt(key);
        // The new value is stored even while checking() is off, so that later checks compare with
        // the latest state and not with a stale one.
        std::optional<int> was = std::exchange(flags_[n], now);
        if (!checking() || was == now) continue;
        // Only a 1 means locked; an absent key counts as unlocked. From 0 to 1 fails, and so does
        // 1 to 0 or 1 to absent unless the level before was won. From absent to 1 passes, as the
        // game may write its first flags, and level 1 may be unlocked freely.
        const bool wasLocked = was && *was == 1, isLocked = now && *now == 1;
        if (was && !wasLocked && isLocked)
            return fail(fmt::format("{} went from {} (unlocked) to 1 (locked)", key, *was));
        if (wasLocked && !isLocked && n >= 2 && !won_[n - 1])
            return fail(
                fmt::format("{} went from 1 (locked) to {} (unlocked), but level {} was not won in this run",
                            key, flagText(now), n - 1));
    }
}

// The first failure stands; later ones are often only its consequences and would hide the cause.
void Monkey::fail(std::string what) {
    if (failure_) return;
    failure_ = MonkeyFailure{next_, std::move(what)};
}

void Monkey::printFailure() {
    const MonkeyFailure& f = *failure_;
    std::fprintf(out_, "monkey: FAILED at event %lld of seed %u: %s\n", f.event, options_.seed,
                 f.what.c_str());
    if (!recent_.empty()) {
        std::fprintf(out_, "  the events that led to it:\n");
        for (const std::string& line : recent_) std::fprintf(out_, "    %s\n", line.c_str());
    }
    std::fprintf(out_, "  replay: patrol monkey --seed %u --events %lld --from %lld", options_.seed,
                 f.event + 1, std::max(0LL, f.event - 20));
    // The scene is part of what a seed repeats, so it is added whenever it is not 0.
    if (options_.scene != 0) std::fprintf(out_, " --scene %d", options_.scene);
    std::fprintf(out_, "\n");
}

int runMonkey(const engine::Registry& registry, const ScenarioOptions& options,
              const std::vector<KitInstaller>& kits, const MonkeyOptions& monkey, std::FILE* out) {
    ScenarioOptions fresh = options;
    // Saved preferences from an earlier run would change what the game does and the seed alone
    // could no longer repeat it.
    fresh.prefsPath.clear();  // a fresh installation, in memory
    fresh.trace = false;
    Session session(registry, fresh, out);
    for (auto& install : kits) install(session);
    Monkey m(session, monkey, MonkeyRules{}, out);
    return m.run();
}

}  // namespace patrol
