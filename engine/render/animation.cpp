#include "engine/render/animation.h"

#include <cmath>

#include "engine/core/object_store.h"

namespace engine {

void Animation::describe(Describe<Animation>& d) {
    d.field("clip", &Animation::clip)
        .field("clipLength", &Animation::clipLength)
        .field("loop", &Animation::loop)
        .field("playAutomatically", &Animation::playAutomatically)
        .prop("playing", &Animation::playing)
        .prop("time", &Animation::time);
}

// Adding a known name replaces that clip's data. A clip with the default clip's name is stored but
// stays hidden, because findClip tries the default first.
void Animation::addClip(std::string name, float length, bool loops) {
    for (auto& c : extra_)
        if (c.name == name) {
            c.length = length;
            c.loop = loops;
            return;
        }
    extra_.push_back(AnimationClip{std::move(name), length, loops});
}

std::optional<AnimationClip> Animation::findClip(std::string_view name) const {
    // The default clip is read from the fields each time: a scene or code may change them.
    if (!clip.empty() && name == clip) return AnimationClip{clip, clipLength, loop};
    for (auto& c : extra_)
        if (c.name == name) return c;
    return std::nullopt;
}

bool Animation::play() {
    return play(clip);
}

bool Animation::play(std::string_view name) {
    std::optional<AnimationClip> c = findClip(name);
    if (!c) {
        if (ObjectStore* w = store())
            w->log().warning(fmt::format("{}: Animation: no clip \"{}\"", gameObject().name(), name));
        return false;
    }
    current_ = *c;
    playing_ = current_.name;
    time_ = 0.f;
    return true;
}

void Animation::stop() {
    playing_.clear();
    time_ = 0.f;
}

void Animation::awake() {
    // Without a default clip, play() would log a warning, so it is skipped.
    if (playAutomatically && !clip.empty()) play();
}

void Animation::tick(float deltaTime, float /*unscaledDeltaTime*/) {
    if (playing_.empty() || !enabled || !gameObject().activeInHierarchy()) return;
    time_ += deltaTime;
    // The small tolerance ends a clip whose summed frame times fall just short of its length
    // through rounding.
    if (current_.length <= 0.f || time_ + 1e-6f < current_.length) return;
    // Keeps the overshoot: at length 2, a time of 2.2 continues from 0.2, and a step spanning
    // several loops wraps once.
    if (current_.loop)
        time_ = std::fmod(time_, current_.length);
    else
        stop();
}

void Animator::setBool(std::string_view name, bool value) {
    // The map's transparent comparison finds the name without building a string; one is made just
    // for a new entry.
    auto it = bools_.find(name);
    if (it == bools_.end())
        bools_.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

std::string Animator::parameters() const {
    std::string s;
    for (auto& [k, v] : bools_) s += fmt::format("{}{}={}", s.empty() ? "" : ",", k, v ? "true" : "false");
    return s;
}

}  // namespace engine
