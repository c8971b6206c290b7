#pragma once
// Easing curves for tweens: each maps the elapsed fraction t of a tween (0 at its start, 1 at its end)
// to the fraction of the way covered. Every curve gives 0 at t = 0 and 1 at t = 1; OutBack and OutElastic
// overshoot past 1 on the way (a tween goes beyond its target and settles back).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,
    OutElastic,
    OutBounce,
};

// t is clamped to [0, 1].
float ease(Ease curve, float t);

std::string_view easeName(Ease curve);                    // "OutQuad"
std::optional<Ease> easeFromName(std::string_view name);  // exact member name, nullopt otherwise

// Names for fields and operation arguments of type Ease (see value.h).
template <class E>
struct EnumNames;
template <>
struct EnumNames<Ease> {
    static constexpr std::string_view names[] = {"Linear",     "InQuad",   "OutQuad",    "InOutQuad",
                                                 "InCubic",    "OutCubic", "InOutCubic", "OutBack",
                                                 "OutElastic", "OutBounce"};
};

}  // namespace engine
