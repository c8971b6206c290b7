// The hosts that run a session's frames, and reading and playing a recording back.
#include "harness/replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/object_store.h"
#include "engine/kits/ads/ad_face.h"
#include "engine/kits/ads/mobile_ads.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "engine/platform/input_file.h"
#include "engine/render/backend.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "harness/object_path.h"
#include "harness/scenario/tokenizer.h"

namespace patrol {

using engine::GameObject;

// ---- hosts ----------------------------------------------------------------------------------------

bool PlayHost::frame(double dt) {
    // A host that is no longer alive or refuses the frame ends here, before the session is touched
    // or anything is counted.
    if (!alive() || !beforeFrame()) return false;
    engine::World& w = session().app();
    // The scale is read before the frame because the frame itself may change it, for instance
    // through a pause. A frame of 0.02 s that begins at scale 0 adds nothing to the game seconds
    // and 0.02 to the real ones.
    const double scale = w.clock().timeScale();
    std::vector<engine::Touch> touches;
    // Copied before the frame runs, so that the recorder gets the touches the frame started with,
    // whatever the frame does to the list.
    if (recorder_) touches = engine::TouchScreen::of(w).touches;
    if (!runFrame(dt)) return false;
    gameSeconds_ += dt * scale;
    realSeconds_ += dt;
    ++frames_;
    // Written after the frame has run, so a frame the host refused leaves no line in the
    // recording.
    if (recorder_) recorder_->frame(session().app().input(), dt, touches);
    return true;
}

// A tap that reaches no control leaves nothing to record. One that does is handed to the recorder
// after the tap, so a state read from the control then is the one the tap left.
engine::Component* PlayHost::tapAt(glm::vec2 point) {
    engine::InterfaceLayout l = layout();
    engine::Component* hit = engine::tapAt(l, point);
    if (hit && recorder_) recorder_->control(session(), *hit);
    return hit;
}

// Taps the middle of the object's first touchable element: corners (10, 20) and (30, 60) give (20,
// 40). If the touch at that point would go to another control, such as a panel lying on top, the
// answer is null and nothing is pressed. Later elements of the same object are not tried.
engine::Component* PlayHost::tap(GameObject object) {
    engine::InterfaceLayout l = layout();
    for (const engine::UiElement& e : l.elements) {
        if (e.object != object || !e.touchable) continue;
        const glm::vec2 middle = (e.min + e.max) * 0.5f;
        if (engine::routeTouch(l, middle) != e.control || !e.control) return nullptr;
        engine::Component* hit = engine::tapAt(l, middle);
        if (hit && recorder_) recorder_->control(session(), *hit);
        return hit;
    }
    return nullptr;
}

bool PlayHost::ad(const std::string& answer) {
    const bool ok =
        engine::ads::apply(engine::ads::network(session().app()), engine::ads::answerFromWord(answer));
    // An answer is recorded only if it was taken, because playReplay treats a refused one as a
    // sign that the run went another way.
    if (ok && recorder_) recorder_->ad(answer);
    return ok;
}

// The command comes first, so one that throws leaves no line behind. playReplay comes through here
// as well, which keeps a replayed restart on the same road as a live one.
void PlayHost::restart() {
    session().command("restart");
    if (recorder_) recorder_->restart();
}

// The session knows this command as `start`, while the recording calls it `launch`; playReplay
// turns the line back into a call of this method.
void PlayHost::launch(int buildIndex) {
    session().command(fmt::format("start {}", buildIndex));
    if (recorder_) recorder_->launch(buildIndex);
}

namespace {

// One headless screen per run, made the first time the host looks at it.
struct HostScreen {
    // The screen is built on the backend, so the backend is declared first: members are destroyed
    // in reverse order, and the screen goes before what it stands on.
    std::unique_ptr<engine::HeadlessRenderBackend> backend;
    std::unique_ptr<engine::Screen> screen;
};

}  // namespace

engine::InterfaceLayout HeadlessHost::layout() {
    engine::World& w = session_.app();
    auto& st = w.runLocal<HostScreen>();
    if (!st.screen) {
        st.backend = std::make_unique<engine::HeadlessRenderBackend>(size_);
        st.screen = std::make_unique<engine::Screen>(w.objects(), w.contentDir(), *st.backend);
    }
    return st.screen->layout();
}

bool HeadlessHost::runFrame(double dt) {
    session_.app().frame(dt);
    return true;
}

// A float as the recording holds it: the whole word a number (hexadecimal or decimal), finite, and within
// float range: what is stored is what was read.
static bool finiteFloat(const std::string& word, float& out) {
    // errno is cleared first because strtof sets it on failure but does not reset it on success.
    // "1.5x" fails as the end stops at the x, "1e50" by its range, and "inf" and "nan" by the last
    // test. `out` may be overwritten even when the answer is false.
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(word.c_str(), &end);
    return end && !*end && errno != ERANGE && std::isfinite(out);
}

// A 32-bit int, the whole word, without wrapping.
static bool int32(const std::string& word, int& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Read in a wider type so that the range can be tested before the cast: 2147483648 is refused
    // here instead of turning negative.
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (!end || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// ---- reading and playing --------------------------------------------------------------------------

std::optional<Replay> readReplay(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code form does not throw. A path that does not exist passes this test and is
    // reported by the read below, with its reason.
    if (std::filesystem::is_directory(path, ec)) {
        error = fmt::format("{}: is a folder, not a recording", path);
        return std::nullopt;
    }
    std::string whole, why;
    if (!engine::readInputFile(path, engine::kRecordingLimit, whole, why)) {
        error = fmt::format("{}: cannot open the recording ({})", path, why);
        return std::nullopt;
    }
    Replay r;
    bool sawMagic = false, sawContent = false;
    int number = 0;
    // `number` is captured by reference, so a message names the line being read at the moment of
    // the call.
    auto bad = [&](const std::string& what) {
        error = fmt::format("{}:{}: {}", path, number, what);
        return std::nullopt;
    };
    const std::vector<std::string> lines = engine::linesOf(whole);
    // Tested before any line is read, because a cut line can still look whole: "f 0.016" cut to "f
    // 0.0" would pass as a frame of no length.
    if (!whole.empty() && whole.back() != '\n') {
        number = static_cast<int>(lines.size());
        return bad("the recording ends in the middle of this line (it was cut short)");
    }
    for (const std::string& text : lines) {
        ++number;
        std::string unreadable;
        auto words = tokenize(text, unreadable);
        if (!words) return bad(unreadable);
        // Lines without words are skipped but counted, so the numbers in messages match the file.
        // The first line that has words must be the header.
        if (words->empty()) continue;
        std::vector<std::string> w;
        for (auto& word : *words) w.push_back(word.text);
        const std::string& k = w[0];
        if (!sawMagic) {
            if (w.size() != 3 || w[0] != "patrol" || w[1] != "replay")
                return bad("not a patrol recording (its first line is not \"patrol replay 1\")");
            if (w[2] != "1")
                return bad(fmt::format("a recording of version {}; this patrol reads version 1", w[2]));
            sawMagic = true;
            continue;
        }
        auto number64 = [&](const std::string& s, int base, uint64_t& out) {
            char* end = nullptr;
            errno = 0;
            out = std::strtoull(s.c_str(), &end, base);
            return errno == 0 && end && *end == 0 && !s.empty();
        };
        if (k == "content") {
            if (w.size() != 2 || !number64(w[1], 16, r.content))
                return bad("content takes one hash of 16 hex digits");
            sawContent = true;
        } else if (k == "seed") {
            uint64_t s = 0;
            // The limit is tested before the cast to 32 bits, which would otherwise turn
            // 4294967296 into seed 0.
            if (w.size() != 2 || !number64(w[1], 10, s) || s > 0xffffffffull)
                return bad("seed takes a whole number");
            r.seed = static_cast<uint32_t>(s);
        } else if (k == "levels") {
            for (size_t i = 1; i < w.size(); ++i) r.levels.push_back(std::atoi(w[i].c_str()));
        } else if (k == "online") {
            if (w.size() != 2 || (w[1] != "carrier" && w[1] != "local" && w[1] != "off"))
                return bad("online takes carrier, local or off");
            r.online = w[1];
        } else if (k == "pref") {
            if (w.size() != 4 || (w[2] != "int" && w[2] != "float"))
                return bad("pref takes KEY int|float VALUE");
            // The entry keeps whether the value is an int or a float, as prepareSession picks the
            // setter by that type.
            engine::PrefEntry e{w[1], 0};
            int i = 0;
            float x = 0.f;
            if (w[2] == "int" ? !int32(w[3], i) : !finiteFloat(w[3], x))
                return bad(fmt::format(
                    "\"{}\" is not {}", w[3],
                    w[2] == "int" ? "a whole number of 32 bits" : "a finite number of float range"));
            if (w[2] == "int")
                e.value = i;
            else
                e.value = x;
            r.prefs.push_back(std::move(e));
        } else if (k == "end") {
            uint64_t h = 0;
            if (w.size() != 2 || !number64(w[1], 16, h)) return bad("end takes one hash of 16 hex digits");
            // Kept as an optional value: a recording without this line can still be played, but
            // reportReplay then has nothing to compare with and returns 1.
            r.end = h;
        } else if ((k == "press" || k == "toggle" || k == "slider") &&
                   (w.size() < 2 || !recordedNames(w[1]))) {
            // Only lines with a bad path end up in this branch. Good ones fall through to the
            // branch that stores events, and launch lines are handled the same way below.
            return bad(
                fmt::format("{} takes the control's recorded path (names joined by /, \\ escaping)", k));
        } else if (int index = 0; k == "launch" && (w.size() != 2 || !int32(w[1], index) || index < 0)) {
            return bad("launch takes a build index, a whole number 0 or more");
        } else if (k == "restart" || k == "launch" || k == "state" || k == "press" || k == "toggle" ||
                   k == "slider" || k == "ad" || k == "f") {
            // Events keep their order and their line number, which playReplay needs for its
            // messages. The contents of state, ad and f lines are not checked until they are
            // played. `k` refers into `w`, so it must not be read after the move.
            r.events.push_back(Replay::Line{number, std::move(w)});
        } else {
            return bad(fmt::format("unknown line \"{}\"", k));
        }
    }
    if (!sawMagic) {
        number = 1;
        return bad("not a patrol recording (empty)");
    }
    if (!sawContent) return bad("the recording names no content hash");
    return r;
}

// Brings the session to the recording's starting point, so it has to run before playReplay. The
// settings are wiped before the recorded ones are stored; otherwise a key that the recording lacks
// would keep its old value and could lead the run elsewhere.
void prepareSession(Session& session, const Replay& replay) {
    session.command(fmt::format("seed {}", replay.seed));
    session.command("online " + replay.online);
    session.prefs().deleteAll();
    for (const engine::PrefEntry& e : replay.prefs) {
        if (e.isFloat())
            session.prefs().setFloat(e.key, std::get<float>(e.value));
        else
            session.prefs().setInt(e.key, std::get<int>(e.value));
    }
}

namespace {

// Holds a whole frame line once parsed, so that a malformed line is refused before any of it
// reaches the input. An action or key can carry several values for one frame, kept in their
// written order.
struct FrameInput {
    double dt = 0;
    std::vector<engine::Touch> touches;
    std::vector<std::pair<engine::Action, std::vector<float>>> actions;
    std::vector<std::pair<engine::Key, std::vector<float>>> keys;
};

// Reads the frame's length and then the touches, keys and actions in whatever order they come. In
// "f 0.02 t:0:0:100:200:0:0" the frame lasts 0.02 s and finger 0, in phase 0, is at (100, 200)
// without having moved.
bool parseFrame(const std::vector<std::string>& w, FrameInput& f, std::string& error) {
    if (w.size() < 2) {
        error = "f takes the frame's length";
        return false;
    }
    char* end = nullptr;
    f.dt = std::strtod(w[1].c_str(), &end);
    // Zero and 10 are both accepted. The test for a finite number is needed on its own, as a NaN
    // would pass both comparisons.
    if (!end || *end || !std::isfinite(f.dt) || f.dt < 0 || f.dt > 10) {
        error = fmt::format("\"{}\" is not a frame length in seconds", w[1]);
        return false;
    }
    for (size_t i = 2; i < w.size(); ++i) {
        const std::string& tok = w[i];
        if (tok.rfind("t:", 0) == 0) {
            engine::Touch t;
            int phase = 0;
            // The six fields must all be read, and the phase must lie within 0 to 4 before it is
            // cast to the enum.
            if (std::sscanf(tok.c_str(), "t:%d:%d:%f:%f:%f:%f", &t.fingerId, &phase, &t.position.x,
                            &t.position.y, &t.delta.x, &t.delta.y) != 6 ||
                phase < 0 || phase > 4 || !std::isfinite(t.position.x) || !std::isfinite(t.position.y) ||
                !std::isfinite(t.delta.x) || !std::isfinite(t.delta.y)) {
                error = fmt::format("\"{}\" is not a touch (t:FINGER:PHASE:X:Y:DX:DY)", tok);
                return false;
            }
            t.phase = static_cast<engine::TouchPhase>(phase);
            f.touches.push_back(t);
            continue;
        }
        size_t eq = tok.find('=');
        if (eq == std::string::npos) {
            error = fmt::format("\"{}\" is not NAME=VALUES", tok);
            return false;
        }
        std::string name = tok.substr(0, eq);
        std::vector<float> values;
        std::stringstream ss(tok.substr(eq + 1));
        // "1,0" gives two values, 1 and then 0. Nothing after the equals sign gives an empty list,
        // which sets nothing later on.
        for (std::string v; std::getline(ss, v, ',');) {
            float x = 0.f;
            if (!finiteFloat(v, x)) {
                error = fmt::format("\"{}\" in {} is not a finite number", v, tok);
                return false;
            }
            values.push_back(x);
        }
        if (name.rfind("key:", 0) == 0) {
            auto k = engine::Input::keyByName(name.substr(4));
            if (!k) {
                error = fmt::format("unknown key \"{}\"", name.substr(4));
                return false;
            }
            f.keys.emplace_back(*k, std::move(values));
        } else {
            auto a = engine::Input::actionByName(name);
            if (!a) {
                error = fmt::format("unknown action \"{}\"", name);
                return false;
            }
            f.actions.emplace_back(*a, std::move(values));
        }
    }
    return true;
}

}  // namespace

bool applyFrameLine(const std::vector<std::string>& words, engine::Input& in, double& dt, std::string& error,
                    std::vector<engine::Touch>* touches) {
    FrameInput f;
    if (!parseFrame(words, f, error)) return false;
    // Values are set one after another, so a list such as "1,0" ends at 0 after passing through 1.
    // A refused value stops the line there, with the values before it already set.
    for (auto& [a, values] : f.actions)
        for (float v : values)
            if (!in.setAction(a, v)) {
                error = fmt::format("{} out of the range of {}", v,
                                    engine::Input::actionNames()[static_cast<size_t>(a)]);
                return false;
            }
    for (auto& [key, values] : f.keys)
        for (float v : values) in.setKey(key, v != 0.f);
    // The touches and the length are handed over only on success. A caller that does not want the
    // touches passes null.
    if (touches) *touches = std::move(f.touches);
    dt = f.dt;
    return true;
}

// Plays the events in order through the host and stops at the first one that fails. `frames` then
// tells how far the run came, while `ran` and the hash are set only after the last event.
ReplayOutcome playReplay(PlayHost& host, const Replay& replay) {
    ReplayOutcome out;
    Session& s = host.session();
    auto fail = [&](const Replay::Line& l, const std::string& what) {
        out.error = fmt::format("line {}: {}", l.number, what);
        return out;
    };
    for (const Replay::Line& l : replay.events) {
        const auto& w = l.words;
        const std::string& k = w[0];
        try {
            if (k == "restart") {
                host.restart();
            } else if (k == "state") {
                if (w.size() != 3) return fail(l, "state takes FIELD VALUE");
                // The tokenizer has already taken the value out of its quotes, and the command
                // line is split again, so the value is quoted anew; otherwise one with a space
                // would become two words.
                s.command(fmt::format("state {} {}", w[1], quoteWord(w[2])));
            } else if (k == "launch") {
                if (w.size() != 2) return fail(l, "launch takes a build index");
                host.launch(std::atoi(w[1].c_str()));
            } else if (k == "press" || k == "toggle" || k == "slider") {
                if (w.size() < 2) return fail(l, k + " takes the control's path");
                const auto names = recordedNames(w[1]);
                if (!names) return fail(l, fmt::format("\"{}\" is not a recorded path", w[1]));
                // The first name is searched for as the root and the others are followed child by
                // child, stopping at the first that is missing. Joining the names again would lose
                // the difference between a separator and a slash inside a name.
                GameObject o = s.app().objects().findAny(names->front());
                for (size_t i = 1; o && i < names->size(); ++i) o = o.child((*names)[i]);
                if (!o) return fail(l, fmt::format("no object at \"{}\": the run went another way", w[1]));
                engine::ObjectStore& store = s.app().objects();
                if (k == "press") {
                    auto* b = o.tryGet<engine::Button>();
                    if (!b) return fail(l, fmt::format("\"{}\" has no Button", w[1]));
                    store.guarded(*b, "press", [&] { b->press(); });
                } else if (k == "toggle") {
                    auto* t = o.tryGet<engine::Toggle>();
                    if (!t || w.size() != 3) return fail(l, fmt::format("\"{}\" has no Toggle", w[1]));
                    // "on" switches the toggle on, and any other word counts as off.
                    const bool on = w[2] == "on";
                    store.guarded(*t, "set", [&] { t->set(on); });
                } else {
                    auto* sl = o.tryGet<engine::Slider>();
                    if (!sl || w.size() != 3) return fail(l, fmt::format("\"{}\" has no Slider", w[1]));
                    float v = 0.f;
                    if (!finiteFloat(w[2], v))
                        return fail(l, fmt::format("\"{}\" is not a slider value", w[2]));
                    store.guarded(*sl, "set", [&] { sl->set(v); });
                }
            } else if (k == "ad") {
                if (w.size() != 2 || !host.ad(w[1]))
                    return fail(
                        l,
                        fmt::format("the ad answer \"{}\" found no such ad showing: the run went another way",
                                    w.size() > 1 ? w[1] : ""));
            } else if (k == "f") {
                double dt = 0;
                std::string why;
                std::vector<engine::Touch> touches;
                if (!applyFrameLine(w, s.app().input(), dt, why, &touches)) return fail(l, why);
                // The fingers on the rig's screen are the recording's alone in a replay.
                engine::TouchScreen::of(s.app()).touches = std::move(touches);
                // Comes after the input and the touches are in place, since this frame is the one
                // they were recorded for. Only frames that ran are counted.
                if (!host.frame(dt)) return fail(l, "the window was closed");
                ++out.frames;
            }
        } catch (const std::exception& e) {
            // An exception from a command, a control or a frame becomes the failure of this line,
            // so the caller gets an outcome with a line number.
            return fail(l, e.what());
        }
    }
    out.ran = true;
    // Taken straight after the last event with no further frame, as one more could move the state
    // away from what the recording's hash describes.
    out.hash = endStateHash(s);
    return out;
}

std::optional<Replay> loadReplayFor(const std::string& path, const std::string& contentDir,
                                    std::string& error) {
    auto replay = readReplay(path, error);
    if (!replay) return std::nullopt;
    // The content is hashed only once the recording has proved readable, and compared before a
    // session is made.
    const uint64_t here = contentHash(contentDir);
    if (replay->content != here) {
        error = fmt::format(
            "{} was recorded on other content (hash {}); the content in {} hashes to {}. A replay only plays "
            "on the "
            "content it was recorded on",
            path, hashText(replay->content), contentDir, hashText(here));
        return std::nullopt;
    }
    return replay;
}

// Returns 0 only when the end states match. A run that stopped, a recording without an end state
// and a different end state give 1; runReplay uses 2 for a recording it could not load.
int reportReplay(const Replay& replay, const ReplayOutcome& outcome, std::FILE* out) {
    if (!outcome.ran) {
        std::fprintf(out, "replay stopped at %s\n", outcome.error.c_str());
        return 1;
    }
    std::fprintf(out, "replayed %lld frames\n", outcome.frames);
    std::fprintf(out, "end state %s\n", hashText(outcome.hash).c_str());
    if (!replay.end) {
        std::fprintf(out, "no recorded end state to compare: the recording was cut short\n");
        return 1;
    }
    if (*replay.end == outcome.hash) {
        std::fprintf(out, "the same end state as recorded\n");
        return 0;
    }
    std::fprintf(out, "DIFFERENT from the recorded end state %s\n", hashText(*replay.end).c_str());
    return 1;
}

int runReplay(const engine::Registry& registry, const ScenarioOptions& options,
              const std::vector<KitInstaller>& kits, const std::string& path, std::FILE* out) {
    std::string error;
    auto replay = loadReplayFor(path, options.contentDir, error);
    if (!replay) {
        std::fprintf(stderr, "patrol replay: %s\n", error.c_str());
        return 2;
    }
    ScenarioOptions fresh = options;
    // Without a path of its own, the session keeps prepareSession's wipe of the settings away from
    // the file named in the caller's options.
    fresh.prefsPath.clear();  // the recording's stored settings, in memory
    fresh.trace = false;
    Session session(registry, fresh, out);
    for (auto& install : kits) install(session);
    prepareSession(session, *replay);
    // The host works on the session, so it is declared after it and is destroyed first.
    HeadlessHost host(session);
    ReplayOutcome outcome = playReplay(host, *replay);
    return reportReplay(*replay, outcome, out);
}

}  // namespace patrol
