// Writing a recording as the run goes (the format: harness/replay.h).
#include <fmt/format.h>

#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "harness/object_path.h"
#include "harness/replay.h"
#include "harness/scenario/tokenizer.h"

namespace patrol {

namespace {

// Nine significant digits are enough to bring any 32-bit float back unchanged when the text is
// parsed: 0.1f is written as 0.100000001.
std::string floatText(float v) {
    return fmt::format("{:.9g}", v);
}

// Counts the actions by the last enumerator, so Pause must stay the last one: an action added
// after it would never be written.
constexpr size_t kActions = static_cast<size_t>(engine::Action::Pause) + 1;

// The values a device set before a frame, from what the frame's snapshot saw: for a button that went
// down and up since the frame before, each value it passed through.
std::vector<float> setSequence(float before, float now, bool wentDown, bool wentUp) {
    // Both edges in one frame mean the value changed at least twice or came back, which before and
    // now alone would hide. From 0 to 0 gives 1,0 and from 0 to held gives 1,0,1; a button already
    // held gives 0,1,0 or 0,1.
    if (wentDown && wentUp) {
        if (before == 0.f)
            return now == 0.f ? std::vector<float>{1.f, 0.f} : std::vector<float>{1.f, 0.f, 1.f};
        return now == 0.f ? std::vector<float>{0.f, 1.f, 0.f} : std::vector<float>{0.f, 1.f};
    }
    if (wentDown) return {1.f};
    if (wentUp) return {0.f};
    // Axes get here, since frame() passes no edges for them: the new value is the whole sequence.
    // An empty result keeps the name out of the frame line.
    if (now != before) return {now};
    return {};
}

std::string sequenceText(const std::vector<float>& values) {
    std::string s;
    for (float v : values) s += (s.empty() ? "" : ",") + floatText(v);
    return s;
}

}  // namespace

// ---- the recorder ---------------------------------------------------------------------------------

bool ReplayRecorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = fmt::format("cannot write the recording {} ({})", path, std::strerror(errno));
        return false;
    }
    path_ = path;
    // The first frame is compared with everything let go, so it names just what is held or moved
    // by then. frame() indexes both lists unchecked and relies on this size.
    actions_.assign(kActions, 0.f);
    keys_.assign(engine::Input::keyNames().size(), false);
    return true;
}

ReplayRecorder::~ReplayRecorder() {
    if (file_) std::fclose(file_);
}

void ReplayRecorder::line(const std::string& text) {
    // Without an open file each line is dropped without an error, and good_ stays as it was.
    if (!file_) return;
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) good_ = false;
}

void ReplayRecorder::header(uint64_t content, uint32_t seed, const std::vector<int>& levels,
                            const std::string& online, const std::vector<engine::PrefEntry>& prefs) {
    line("patrol replay 1");
    line("content " + hashText(content));
    line(fmt::format("seed {}", seed));
    std::string ls = "levels";
    for (int l : levels) ls += fmt::format(" {}", l);
    line(ls);
    line("online " + online);
    // The kind goes with the value, so that an int 1 and a float 1 stay different settings when
    // read back.
    for (const engine::PrefEntry& e : prefs)
        line(e.isFloat()
                 ? fmt::format("pref {} float {}", quoteWord(e.key), floatText(std::get<float>(e.value)))
                 : fmt::format("pref {} int {}", quoteWord(e.key), std::get<int>(e.value)));
}

void ReplayRecorder::restart() {
    line("restart");
}

void ReplayRecorder::state(const std::string& field, const std::string& value) {
    line(fmt::format("state {} {}", field, quoteWord(value)));
}

// A key held across the launch is therefore written again as 1 in the next frame line, though it
// never changed.
void ReplayRecorder::launch(int buildIndex) {
    // A new run starts with every control let go.
    actions_.assign(kActions, 0.f);
    keys_.assign(engine::Input::keyNames().size(), false);
    line(fmt::format("launch {}", buildIndex));
}

// The value is read after the control acted, so a toggle's line holds the state it ended in, not
// the one it had before the tap.
void ReplayRecorder::control(Session&, const engine::Component& c) {
    const std::string path = quoteWord(recordedPath(c.gameObject()));
    if (auto* t = dynamic_cast<const engine::Toggle*>(&c))
        line(fmt::format("toggle {} {}", path, t->isOn ? "on" : "off"));
    else if (auto* s = dynamic_cast<const engine::Slider*>(&c))
        line(fmt::format("slider {} {}", path, floatText(s->value)));
    else
        line("press " + path);
}

void ReplayRecorder::ad(const std::string& answer) {
    line("ad " + answer);
}

void ReplayRecorder::frame(const engine::Input& input, double dt, const std::vector<engine::Touch>& touches) {
    // The hexadecimal form keeps every bit of the double; a rounded decimal could give the
    // simulation another frame length.
    std::string text = fmt::format("f {:a}", dt);
    for (size_t i = 0; i < kActions; ++i) {
        const auto a = static_cast<engine::Action>(i);
        const float now = input.action(a);
        const bool axis = engine::Input::isAxis(a);
        // An axis goes by its value alone: a move from 0.5 to 0.7 is written as the one value 0.7.
        auto seq = setSequence(actions_[i], now, !axis && input.actionDown(a), !axis && input.actionUp(a));
        if (!seq.empty()) text += fmt::format(" {}={}", engine::Input::actionNames()[i], sequenceText(seq));
        actions_[i] = now;
    }
    auto keyNames = engine::Input::keyNames();
    for (size_t i = 0; i < keyNames.size(); ++i) {
        const auto k = static_cast<engine::Key>(i);
        const bool held = input.getKey(k);
        auto seq =
            setSequence(keys_[i] ? 1.f : 0.f, held ? 1.f : 0.f, input.getKeyDown(k), input.getKeyUp(k));
        if (!seq.empty()) text += fmt::format(" key:{}={}", keyNames[i], sequenceText(seq));
        keys_[i] = held;
    }
    // Touches are written in full for each frame, not as changes since the last one.
    for (const engine::Touch& t : touches)
        text += fmt::format(" t:{}:{}:{}:{}:{}:{}", t.fingerId, static_cast<int>(t.phase),
                            floatText(t.position.x), floatText(t.position.y), floatText(t.delta.x),
                            floatText(t.delta.y));
    line(text);
}

void ReplayRecorder::end(uint64_t hash) {
    line("end " + hashText(hash));
    // Written text may still sit in the stream's buffer, so a full disk may show only at this
    // flush. Ask good() after end().
    if (file_ && std::fflush(file_) != 0) good_ = false;
}
}  // namespace patrol
