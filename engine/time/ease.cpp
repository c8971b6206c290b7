/*
 * Turns elapsed tween time into progress along a named curve, and converts curves to and from
 * their names. ease() settles both ends before choosing a formula, so the formulas only see t
 * strictly between 0 and 1.
 */
#include "engine/time/ease.h"

#include <cmath>
#include <iterator>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, shifted so that they meet at 1: at t = 1/2.75 the first gives
// 1, and the second gives 0.25 + 0.75.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float ease(Ease curve, float t) {
    if (!(t > 0.f)) return 0.f;  // also NaN
    // OutElastic needs this: its formula alone gives about 1.0005 at t = 1.
    if (t >= 1.f) return 1.f;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::InOutCubic: {
            // The halves meet at 0.5: 4 × 0.125 on either side.
            if (t < 0.5f) return 4.f * t * t * t;
            float u = 1.f - t;
            return 1.f - 4.f * u * u * u;
        }
        case Ease::OutBack: {
            // Overshoots by about 10 % at two thirds of the way.
            constexpr float c1 = 1.70158f, c3 = c1 + 1.f;
            // With c3 = c1 + 1 the curve starts at 0: u = -1 gives 1 - c3 + c1.
            float u = t - 1.f;
            return 1.f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutElastic:
            // A decaying oscillation around the target, period 0.3 of the tween.
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * (2.f * kPi / 3.f)) + 1.f;
        case Ease::OutBounce:
            return outBounce(t);
    }
    return t;
}

std::string_view easeName(Ease curve) {
    auto i = static_cast<size_t>(curve);
    return i < std::size(EnumNames<Ease>::names) ? EnumNames<Ease>::names[i] : std::string_view("?");
}

std::optional<Ease> easeFromName(std::string_view name) {
    // The position becomes the enum value, so names must keep the order of the enumerators.
    for (size_t i = 0; i < std::size(EnumNames<Ease>::names); ++i)
        if (EnumNames<Ease>::names[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
