/*
 * Keeps a slider's value inside its range and sends its message only when set() changes the stored
 * value.
 */
#include "engine/kits/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/kits/ui/ui_message.h"

namespace engine {

float Slider::clamped(float v) const {
    // The ends may be given in either order; std::clamp needs the lower first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setWithoutNotify(float v) {
    if (!std::isnan(v)) value = clamped(v);
}

int Slider::set(float v) {
    if (std::isnan(v)) return 0;
    float next = clamped(v);
    if (next == value) return 0;
    value = next;
    Value arg{ValueKind::Float, static_cast<double>(value)};
    return sendControlMessage(*this, "set", target.empty() ? gameObject() : target, message, &arg);
}

}  // namespace engine
