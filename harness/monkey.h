#pragma once
// `patrol monkey`: a seeded random player. From the first scene (or the one given), on a fresh
// installation or a returning player's (the seed decides), it plays a stream of the inputs a player can
// give and checks the game after every one of them.
//
// The stream. Each event is one of: a tap on an on-screen button, a flip of a toggle or a move of a
// slider, a key held for a while, an action of the controls layer held at a value for a while (steer,
// throttle, fire, ... and pause), frames going by (short, medium, and now and then long enough for a
// level clock to run out), the network going off and coming back, the showing ad watched, skipped,
// closed or clicked, and the app killed and launched again. Scenes change only through the game's own
// buttons; when the game asks to quit, the app is launched again, keeping its stored settings.
//
// What a player can do, and so the monkey: a tap lands at a point of the screen (1280×720 pixels) and
// reaches what the interface layout puts there (engine/kits/ui/interface_layout.h: drawn, live controls,
// the topmost one, pictures over them blocking), so only controls the player sees and can touch are
// tapped, a toggle flips and a slider takes the value under the finger; a control must have been in the
// last frame's picture too; a finger taps once a frame (two fingers with multi-touch on); while a
// full-screen ad is in front, the player can only act on the ad, wait, lose the network or kill the app;
// after a launch or a scene load the next event is frames, since a scene is seen once its first frame
// has run. Which event comes next depends on the seed and on what is on screen, so one seed always plays
// the same stream on the same build.
//
// Every event is written as the scenario-language line that does the same (`tap BtnPlay`,
// `input steer -0.5`, `frames 12`, `ads watch`, `online off`, `restart` and `start 0`), numbered by
// event: "K: line"; the installation and the launch come first as "setup: line". In that order in a
// scenario file, the lines play the same session (`tap X Y  # PATH` where the middle of the control is
// covered, for a slider, or where its name finds another object first).
//
// The checks, after every event and after every frame of it; the first failure ends the run:
//   - a fault caught at the engine's callback boundary (an exception out of a behaviour);
//   - a frame that took more than 1 s of real time, at least half of it the process's own work (a
//     machine too busy to run the game, a shared CI box, is not the game's fault), outside the frames
//     that load a scene (the loading screen is up then);
//   - not exactly one live audio service and one live ad manager (once the app runs);
//   - a scene load (a launch included) that leaves the time scale other than 1;
//   - a stored level flag that goes from unlocked (stored, not 1) to locked (1);
//   - level n + 1 going from locked to unlocked (stored 1 to anything else, or deleted) while level n
//     was not won (its outcome flag set while it was the current level) in this monkey run, relaunches
//     included;
//   - a scenario command of the monkey's own that could not run (a fault of the monkey).
// A crash or a sanitizer report ends the process; before it goes, it prints the seed and the event.
//
// Replaying. Event K of seed S is the same event in every run of S: `--seed S --events K+1` stops right
// after it. `--from K` plays events 0 … K-1 exactly as before but silently and unchecked (the record the
// checks need, the levels won and the stored flags, is still kept), then prints and checks from event K
// on; `--from 0` prints the whole session as a scenario. A failure prints its seed, its index, the events
// that led to it and the command that replays it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/kits/ui/interface_layout.h"
#include "game/level/level_facts.h"
#include "game/state/app_constants.h"
#include "harness/scenario/session.h"

namespace patrol {

struct MonkeyOptions {
    uint32_t seed = 1;
    long long events = 1000;
    int scene = 0;        // build index the app is launched on first
    long long from = -1;  // -1: print nothing but the summary, check everything
};

// What the monkey knows of the game: the names its checks and its installations rely on (the game's own,
// game/level/level_facts.h), and the screen the player taps.
struct MonkeyRules {
    std::vector<std::string> singleServices = game::singleServices();   // behaviour types
    std::function<std::string(int)> levelLockKey = game::levelLockKey;  // stored flag per level; 1 locked
    int levels = game::kLevelFlags;
    std::string wonFlag = game::kLevelWonField;         // shared-state field: the current level was won
    std::string levelField = game::kCurrentLevelField;  // shared-state field: the current level
    std::string gameplayScene = game::kGameplayScene;   // where levels are played (for the summary)
    int levelsToPlay = game::kLevelsToPlay;             // the levels a player can reach
    // Stored settings of a player who has played before (besides the level flags).
    std::vector<std::pair<std::string, int>> returningPlayer = game::returningPlayerSettings();
    glm::ivec2 screen{1280, 720};  // pixels of the screen the player taps (as `tap` has it)
    double slowFrame = 1.0;        // seconds of real time a frame may take
};

// A control a finger reaches, with the points of the screen (pixels, top-left origin) where a touch lands
// on it rather than on something drawn over it; `middle`: the first point is the middle of the control,
// where `tap NAME` lands.
struct Reach {
    engine::Component* control = nullptr;
    std::vector<glm::vec2> points;
    bool middle = false;
};
// The controls a finger reaches on the layout of a screen of that size (pixels), in draw order: drawn,
// live, touchable, on the screen, and not covered everywhere by what is drawn over them (see
// engine/kits/ui/interface_layout.h).
std::vector<Reach> reachableControls(const engine::InterfaceLayout& layout, glm::vec2 screen);

struct MonkeyFailure {
    long long event = 0;
    std::string what;
};

struct MonkeyStats {
    long long events = 0, frames = 0, taps = 0, toggles = 0, sliders = 0, keys = 0, actions = 0,
              adActions = 0, networkChanges = 0, relaunches = 0, quits = 0, sceneLoads = 0;
    double slowestFrame = 0;                    // seconds of real time
    std::vector<std::string> controlsTapped;    // distinct control paths, in the order first used
    std::vector<int> levelsStarted, levelsWon;  // by level number (0: other)
};

class Monkey {
public:
    // The session must be fresh (no world yet); the monkey owns its runs from now on.
    Monkey(Session& session, MonkeyOptions options, MonkeyRules rules, std::FILE* out);

    // Checks that the build has what the rules name and that the scene exists, then installs the app
    // and launches it. False when it cannot (run() prints why) or when the launch failed a check (failure()).
    bool begin();
    // Plays and checks the next event. False once a failure was found (and for every later call).
    bool step();
    // Plays n frames as the next event, whatever the seed would have drawn (tests and tools).
    bool playFrames(long long n);
    // begin(), then step() until the events are done or one fails; prints the summary or the failure.
    // Returns the exit status: 0 no failure, 1 a failure, 2 no run possible.
    int run();

    const std::optional<MonkeyFailure>& failure() const { return failure_; }
    long long nextEvent() const { return next_; }
    const MonkeyStats& stats() const { return stats_; }

private:
    struct Hold {
        std::string release;  // the command that lets go
        uint64_t untilFrame;  // the run's frame count at which it is let go
    };

    // The generator: splitmix64, so that a seed means the same stream on every platform.
    uint64_t next64();
    uint64_t below(uint64_t n);

    bool event(const std::function<void()>& act);  // numbered, checked, counted
    void play();                                   // the event `next_`, drawn from the stream
    void afterEvent();
    bool checking() const { return next_ >= options_.from; }
    void emit(const std::string& line);
    void command(const std::string& line);  // emitted, then run in the session
    void runFrames(long long n);
    std::vector<std::string> settleInstallation();  // the stored settings the app is installed with
    void launch(int buildIndex);
    void relaunch();

    // The controls a finger reaches now (kept until a tap or a frame may change them), and of these
    // the ones of kind T that were in the last frame's picture too.
    const std::vector<Reach>& seenNow(engine::World& w);
    template <class T>
    std::vector<Reach> reachable(engine::World& w);
    template <class T>
    void tapOn();
    void newPicture();  // a frame was drawn
    void tap();
    void toggle();
    void slide();
    void holdKey();
    void holdAction();
    void actOnAd();
    void changeNetwork();

    // The checks; each sets failure_ when it fails.
    void afterFrame();
    void afterLaunchOrLoad();
    void checkFaults();
    void checkServices();
    void checkLevelFlags();
    void fail(std::string what);
    void printFailure();

    Session& session_;
    MonkeyOptions options_;
    MonkeyRules rules_;
    std::FILE* out_;
    uint64_t state_;

    long long next_ = 0;
    std::optional<MonkeyFailure> failure_;
    MonkeyStats stats_;
    std::vector<std::string> recent_;  // the last events as lines (at most kRecent), printed on a failure
    std::vector<Hold> holds_;
    size_t faultsSeen_ = 0;
    uint64_t loadsSeen_ = 0;
    std::vector<std::optional<int>> flags_;  // stored level flags as last seen (absent: nullopt), by level
    std::vector<bool> won_;
    std::vector<std::string> lockKeys_;  // by level
    int onlineState_ = 1;                // 0 carrier, 1 local, 2 off
    std::vector<engine::SlotId> sight_;  // the controls seen in the last frame's picture
    bool sightTaken_ = false;
    std::vector<Reach> seen_;
    bool seenValid_ = false;
    int tapsThisFrame_ = 0;
    std::string installation_;
    bool settingUp_ = false;   // the lines before the first event
    std::string setupError_;   // the build or the options do not allow a run
    bool freshScene_ = false;  // a scene was loaded and no frame has run since
};

// `patrol monkey`: one run on a fresh installation (stored settings in memory). Returns the exit status.
int runMonkey(const engine::Registry& registry, const ScenarioOptions& options,
              const std::vector<KitInstaller>& kits, const MonkeyOptions& monkey, std::FILE* out);

}  // namespace patrol
