#pragma once
// Tweens: an object's position, rotation or scale moved to a target over time (step 5 of the frame).
//
//   engine::tween::moveLocalX(find("TimeOverDialog"), 0.f, 0.5f)
//       .ease(engine::Ease::OutQuad)
//       .onComplete(*this, "DisableTimeScale");
//   engine::tween::rotateLocalY(gameObject(), 1080.f).speed(500.f).loop(engine::LoopType::Loop);
//   engine::tween::moveLocalZ(arrow, -180.f, 1.f).loop(engine::LoopType::PingPong);  // safe every frame
//
// Every tween goes *to* a target. The functions of engine::tween start a request; the options are set on
// it and it is handed to the world's TweenSystem when the builder dies, at the end of the full
// expression, so all options are known. (Keep a builder in a variable and it commits when the variable
// goes out of scope.) A request made while an exception unwinds is dropped.
//
// Properties and spaces
//   move    position, local or world space, one axis or the whole vector;
//   rotate  Euler angles in degrees, local or world space, one axis or the whole vector;
//   scale   local scale, one axis or the whole vector.
//   A one-axis move or scale writes only its axis, every pass, so other axes stay free for other code.
//   A rotation interpolates the Euler angles linearly from the angles read when the tween starts (in
//   [0, 360)) to the target, not the shortest way: 0 to 1080 makes three whole turns. The axes it does
//   not animate keep the angles read at its start.
//
// Timing
//   - The tween starts (reads its start values) when its delay is over; delay and motion run on scaled
//     time unless ignoreTimeScale() is set, so at time scale 0 a scaled tween stands still.
//   - speed(v) instead of a duration: duration = distance / v, measured at the start (units per second
//     for moves and scales, degrees per second for rotations; the Euclidean length over the animated axes).
//   - Duration 0 (or a distance of 0) puts the target in place at the first pass after the delay, even at
//     time scale 0, and completes; loop types do not repeat it.
//   - A tween advances only while its object is active in the hierarchy, and is dropped without a
//     callback when its object is destroyed.
//   - Loop types: None ends at the target; Loop jumps back to the start values and runs again without
//     end; PingPong runs to the target and back without end (the way back plays the way there in
//     reverse, ease included).
//
// Requests on a running tween. A request identical to a tween running (or already requested) on that
// object, field by field (property, space, axes, target, duration or speed, delay, ease, loop type, time
// scale option, callback), changes nothing: the running one goes on. Any other request of the same kind
// (move, rotate, scale) on that object replaces the running one of that kind, which ends without its
// callback. So requesting a ping-pong every frame gives one continuous motion.
//
// Order. Requests made before the tween pass of a frame join that pass; requests made during it (from a
// completion callback) join the next one. A pass first updates every tween, in the order they were
// requested, then runs the completion callbacks of the pass in the same order.
//
// Completion callbacks name an operation; it is sent (like a button's message) to every behaviour on the
// callback object that has it, enabled or not; nothing is sent while that object is inactive. A
// callback object that is active but offers no such operation writes one error line. The callback runs
// when a tween without loop ends; with Loop at the end of each cycle, with PingPong at the end of each
// leg (there and back again) — at most once per tween and pass.
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/object.h"
#include "engine/time/ease.h"

namespace engine {

class ObjectStore;
class Clock;
class Component;

enum class LoopType : uint8_t { None, Loop, PingPong };
enum class TweenKind : uint8_t { Move, Rotate, Scale };
enum class Space : uint8_t { Local, World };
// The components of the vector a tween animates.
enum class Axes : uint8_t { X = 1, Y = 2, Z = 4, XY = 3, XZ = 5, YZ = 6, XYZ = 7 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<LoopType> {
    static constexpr std::string_view names[] = {"None", "Loop", "PingPong"};
};

// Everything a request says; two requests are identical when their specs compare equal.
struct TweenSpec {
    GameObject object;
    TweenKind kind = TweenKind::Move;
    Space space = Space::Local;  // always Local for scale
    Axes axes = Axes::XYZ;
    glm::vec3 target{0.f};  // only the animated axes matter
    float duration = 0;     // seconds per leg
    float speed = 0;        // > 0: duration comes from the distance instead
    float delay = 0;        // seconds before the start
    Ease ease = Ease::Linear;
    LoopType loop = LoopType::None;
    bool ignoreTimeScale = false;
    GameObject callbackObject;
    std::string callback;  // empty: none

    bool operator==(const TweenSpec&) const = default;
};

// A request being built; commits to the current world's TweenSystem when destroyed.
class TweenBuilder {
public:
    explicit TweenBuilder(TweenSpec spec);
    TweenBuilder(TweenBuilder&& other) noexcept;
    TweenBuilder(const TweenBuilder&) = delete;
    TweenBuilder& operator=(const TweenBuilder&) = delete;
    TweenBuilder& operator=(TweenBuilder&&) = delete;
    ~TweenBuilder();

    TweenBuilder& duration(float seconds);
    TweenBuilder& speed(float perSecond);  // units or degrees per second; wins over the duration
    TweenBuilder& delay(float seconds);
    TweenBuilder& ease(Ease curve);
    TweenBuilder& loop(LoopType type);
    TweenBuilder& ignoreTimeScale(bool ignore = true);
    // Sends `op` to every behaviour on `target` when the tween completes (see above).
    TweenBuilder& onComplete(GameObject target, std::string op);
    // Sends `op` to every behaviour on the object of `behaviour`.
    TweenBuilder& onComplete(const Component& behaviour, std::string op);

    const TweenSpec& spec() const { return spec_; }

private:
    TweenSpec spec_;
    bool armed_ = true;
    int uncaught_ = 0;
};

namespace tween {

// Throws MissingObject when `object` is empty or destroyed. `duration` in seconds (default 0: at once,
// unless speed() is given). Scale is always local space.
TweenBuilder to(GameObject object, TweenKind kind, Space space, Axes axes, glm::vec3 target,
                float duration = 0);

TweenBuilder moveX(GameObject object, float x, float duration = 0);
TweenBuilder moveY(GameObject object, float y, float duration = 0);
TweenBuilder moveZ(GameObject object, float z, float duration = 0);
TweenBuilder move(GameObject object, glm::vec3 position, float duration = 0);
TweenBuilder moveLocalX(GameObject object, float x, float duration = 0);
TweenBuilder moveLocalY(GameObject object, float y, float duration = 0);
TweenBuilder moveLocalZ(GameObject object, float z, float duration = 0);
TweenBuilder moveLocal(GameObject object, glm::vec3 position, float duration = 0);

TweenBuilder rotateX(GameObject object, float degrees, float duration = 0);
TweenBuilder rotateY(GameObject object, float degrees, float duration = 0);
TweenBuilder rotateZ(GameObject object, float degrees, float duration = 0);
TweenBuilder rotate(GameObject object, glm::vec3 eulerDegrees, float duration = 0);
TweenBuilder rotateLocalX(GameObject object, float degrees, float duration = 0);
TweenBuilder rotateLocalY(GameObject object, float degrees, float duration = 0);
TweenBuilder rotateLocalZ(GameObject object, float degrees, float duration = 0);
TweenBuilder rotateLocal(GameObject object, glm::vec3 eulerDegrees, float duration = 0);

TweenBuilder scaleLocalX(GameObject object, float x, float duration = 0);
TweenBuilder scaleLocalY(GameObject object, float y, float duration = 0);
TweenBuilder scaleLocalZ(GameObject object, float z, float duration = 0);
// The given axes of the local scale (all three by default), e.g. scaleLocal(panel, {1, 1, 1}, 0.5f,
// Axes::XY).
TweenBuilder scaleLocal(GameObject object, glm::vec3 scale, float duration = 0, Axes axes = Axes::XYZ);

}  // namespace tween

class TweenSystem {
public:
    // Builders commit to the system the current store provides (this one, while it lives).
    TweenSystem(ObjectStore& store, const Clock& clock);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // What a builder commits; joins the next pass under the rules above.
    void request(TweenSpec spec);
    // Ends every tween of `object` (running or requested) without callbacks.
    void stop(GameObject object);
    void update();  // step 5 of the frame

    // Tweens running, plus requests waiting to join the next pass.
    size_t running() const;
    // Whether a tween of that kind runs (or is requested) on the object.
    bool isTweening(GameObject object, TweenKind kind) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
