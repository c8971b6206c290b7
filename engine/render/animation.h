#pragma once
// Animation: plays named clips on its object; Animator: the boolean parameters of an animation state
// machine. No pose is computed yet: what is kept is which clip plays and for how long, which is what
// game code and tests look at.
//
// Animation clips: the scene gives one clip (`clip`, `clipLength`, `loop`); code may add more with
// addClip. play(name) starts that clip from its beginning, replacing whatever played; it advances in
// scaled time (time scale 0 freezes it), once per frame after tweens, and ends after its length unless it
// loops. A length of 0 plays without end. A disabled component, or one on an object inactive in the
// hierarchy, holds its clip where it is. Playing a clip the component does not have writes one warning
// line and changes nothing.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

struct AnimationClip {
    std::string name;
    float length = 0.f;  // seconds of scaled time; 0: endless
    bool loop = false;
};

class Animation : public Component {
public:
    std::string clip;  // the default clip
    float clipLength = 0.f;
    bool loop = false;
    bool playAutomatically = false;  // play the default clip when the object is first active

    void addClip(std::string name, float length, bool loops = false);

    // False (and nothing changes) when there is no such clip.
    bool play();
    bool play(std::string_view name);
    void stop();

    bool isPlaying() const { return !playing_.empty(); }
    bool isPlaying(std::string_view name) const { return !playing_.empty() && playing_ == name; }
    const std::string& playing() const { return playing_; }  // "" when none
    float time() const { return time_; }                     // seconds into the playing clip

    void awake() override;
    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<Animation>& d);

private:
    std::optional<AnimationClip> findClip(std::string_view name) const;

    std::vector<AnimationClip> extra_;
    AnimationClip current_;
    std::string playing_;
    float time_ = 0.f;
};

class Animator : public Component {
public:
    float speed = 1.f;

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;  // false for a parameter never set
    // Every parameter as "name=true,other=false", by name.
    std::string parameters() const;

    static void describe(Describe<Animator>& d) {
        d.field("speed", &Animator::speed).prop("parameters", &Animator::parameters);
    }

private:
    std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace engine
