#pragma once
// Replays: what a player (or the bot) did, frame by frame, written down so that the same run can be
// simulated again, headless or in the window, and end in the same state.
//
// A recording is a text file:
//   patrol replay 1
//   content 9f3c2a71d04e8b55        the content's hash (contentHash): another content is refused
//   seed 1                          the game's random seed
//   levels 1 2                      the levels the run set out to play (for the reader)
//   online local                    the network the device had (carrier | local | off)
//   pref KEY int 1 / pref KEY float 0.5   the stored settings when the recording began
//   restart                         the app's run ended (a new one follows)
//   state FIELD VALUE               a shared-state field the launcher set (`play --level`)
//   launch 1                        the app started on the scene with that build index
//   press PATH / toggle PATH on|off / slider PATH VALUE
//                                   an on-screen control a finger reached and what it did, or the pause
//                                   button that losing the window's focus pressed (PATH: the names of
//                                   its object from the root down, joined by "/", each escaped as
//                                   harness/object_path.h says, so that any name reads back)
//   ad close|watch|skip|click-interstitial|click-banner
//                                   the player's answer to a full-screen ad or the banner
//   f DT [NAME=V[,V...] ...] [t:...] one frame of DT real seconds (hexadecimal float, exact), with the
//                                   controls layer's actions and keys that changed since the frame before:
//                                   each is the sequence of values the device set before the frame (a
//                                   button pressed and let go between two frames is 1,0); keys are
//                                   key:NAME; and the fingers on the rig's touch screen in that frame,
//                                   t:FINGER:PHASE:X:Y:DX:DY each (PHASE 0 began … 4 cancelled)
//   end HASH                        the end-state hash the recording ended with
// Lines before a frame happened before it. Words are separated by blanks; PATH may be written in
// double quotes (the scenario language's words).
//
// What is recorded is exactly what reaches the game between frames: the actions and keys as each
// frame's snapshot saw them (engine/platform/input.h), the controls a tap reached, the ad answers, and the
// frame's length. Replayed on the same build and content, with the same seed and stored settings, the
// frames give the same end state: the fixed physics step and the seeded random source decide the rest.
//
// The end-state hash (endStateHash) covers every object's name, active flag and local transform in
// scene order, every field of the shared game state, and every stored setting.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/kits/rig/touch_input.h"
#include "engine/kits/ui/interface_layout.h"
#include "engine/platform/input.h"
#include "engine/platform/prefs.h"
#include "harness/scenario/session.h"

namespace patrol {

// A hash of every file under the content folder (paths relative to it, in byte order, and their bytes).
uint64_t contentHash(const std::string& contentDir);
// The end state of the session's current run (see above); of the stored settings alone without a run.
uint64_t endStateHash(Session& session);
std::string hashText(uint64_t h);  // 16 lowercase hex digits

// Writes a recording as the run goes.
class ReplayRecorder {
public:
    // False with `error` filled when the file cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    ~ReplayRecorder();

    void header(uint64_t content, uint32_t seed, const std::vector<int>& levels, const std::string& online,
                const std::vector<engine::PrefEntry>& prefs);
    void restart();
    // A field of the shared game state the launcher wrote before a launch (`patrol play --level`).
    void state(const std::string& field, const std::string& value);
    void launch(int buildIndex);
    // A control that a tap reached, after it acted (its object's path, and a toggle's or slider's value).
    void control(Session& session, const engine::Component& control);
    void ad(const std::string& answer);
    // After a frame of `dt` seconds: the actions and keys its snapshot saw, and the touches on the rig's
    // touch screen it ran with (taken before it ran).
    void frame(const engine::Input& input, double dt, const std::vector<engine::Touch>& touches = {});
    void end(uint64_t hash);
    // False once a write failed (the disk is full): the recording is not to be trusted.
    bool good() const { return good_; }
    const std::string& path() const { return path_; }

private:
    void line(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool good_ = true;
    std::vector<float> actions_;  // the last frame's snapshot
    std::vector<bool> keys_;
};

// Runs the frames of a session and is the finger that taps its screen: the bot and the replays act on
// the game through one of these, headless or in the window, and a recorder attached to it writes down
// what they did.
class PlayHost {
public:
    virtual ~PlayHost() = default;

    virtual Session& session() = 0;
    // What a finger reaches on the screen right now.
    virtual engine::InterfaceLayout layout() = 0;
    virtual glm::vec2 screenSize() = 0;
    // False once the player closed the window.
    virtual bool alive() { return true; }
    // Before a frame: what the devices did since the last one (the window's events). False: closed.
    virtual bool beforeFrame() { return true; }

    // One frame of `dt` real seconds (recorded). False when it could not run (the window closed).
    bool frame(double dt);
    // A tap at a point of the screen (pixels, top-left origin): the control there acts (recorded).
    engine::Component* tapAt(glm::vec2 point);
    // A tap in the middle of the object's on-screen element; null when it is not on screen or the tap
    // reached another control.
    engine::Component* tap(engine::GameObject object);
    // The player's answer to a full-screen ad; false when there was nothing to answer.
    bool ad(const std::string& answer);
    // The app's run ends / starts on a scene (recorded).
    void restart();
    void launch(int buildIndex);

    void record(ReplayRecorder* recorder) { recorder_ = recorder; }
    ReplayRecorder* recorder() { return recorder_; }
    // Game seconds (scaled) and frames run through this host.
    double gameSeconds() const { return gameSeconds_; }
    double realSeconds() const { return realSeconds_; }
    long long frames() const { return frames_; }

protected:
    // Runs the frame; false when it could not (the window was closed first).
    virtual bool runFrame(double dt) = 0;

private:
    ReplayRecorder* recorder_ = nullptr;
    double gameSeconds_ = 0, realSeconds_ = 0;
    long long frames_ = 0;
};

// The headless host: frames as fast as they go, taps on a headless screen of 1280×720 pixels.
class HeadlessHost final : public PlayHost {
public:
    explicit HeadlessHost(Session& session, glm::ivec2 screen = {1280, 720})
        : session_(session), size_(screen) {}
    Session& session() override { return session_; }
    engine::InterfaceLayout layout() override;
    glm::vec2 screenSize() override { return glm::vec2(size_); }

protected:
    bool runFrame(double dt) override;

private:
    Session& session_;
    glm::ivec2 size_;
};

// A recording read back.
struct Replay {
    uint64_t content = 0;
    uint32_t seed = 1;
    std::vector<int> levels;
    std::string online = "local";
    std::vector<engine::PrefEntry> prefs;
    struct Line {
        int number = 0;
        std::vector<std::string> words;
    };
    std::vector<Line> events;  // restart, launch, press, toggle, slider, ad, f
    std::optional<uint64_t> end;
};
// Null with `error` ("FILE:LINE: what") when the file cannot be read or is not a recording.
std::optional<Replay> readReplay(const std::string& path, std::string& error);

// Sets on `input` what a recorded frame line ("f DT NAME=V,…") says the devices set before that frame, and
// its length into `dt`. False with `error` for a line that does not read.
// The touches of the line go into `touches` when it is given.
bool applyFrameLine(const std::vector<std::string>& words, engine::Input& input, double& dt,
                    std::string& error, std::vector<engine::Touch>* touches = nullptr);

// The session setup a recording starts from: seed, network, stored settings (the session must have no
// run yet).
void prepareSession(Session& session, const Replay& replay);

struct ReplayOutcome {
    bool ran = false;   // every event could be played
    std::string error;  // why not
    uint64_t hash = 0;  // the end state
    long long frames = 0;
};
// Plays the events of a recording through the host (whose session prepareSession set up).
ReplayOutcome playReplay(PlayHost& host, const Replay& replay);

// `patrol replay FILE`: refuses another content, plays the file headless and prints the end-state hash
// and whether it equals the recorded one. Exit status 0 when it ran and matched (or the file has no end
// hash), 1 when it differs or could not run, 2 when the file cannot be used.
int runReplay(const engine::Registry& registry, const ScenarioOptions& options,
              const std::vector<KitInstaller>& kits, const std::string& path, std::FILE* out);
// The checks before a replay: the file read, the content's hash the same. Null with a message otherwise.
std::optional<Replay> loadReplayFor(const std::string& path, const std::string& contentDir,
                                    std::string& error);
// Prints what a finished replay found; returns the exit status as runReplay does.
int reportReplay(const Replay& replay, const ReplayOutcome& outcome, std::FILE* out);

}  // namespace patrol
