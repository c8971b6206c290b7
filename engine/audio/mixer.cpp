/*
 * Looks up exposed parameters by name and keeps their levels in a parallel list, which may be
 * shorter than the names until it is padded.
 */
#include "engine/audio/mixer.h"

#include <cmath>

namespace engine {

std::optional<size_t> AudioMixer::indexOf(std::string_view name) const {
    // Of two equal names, the first is the one read and set.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] == name) return i;
    return std::nullopt;
}

bool AudioMixer::setFloat(std::string_view name, float value) {
    auto i = indexOf(name);
    if (!i || !std::isfinite(value)) return false;
    if (values.size() < parameters.size()) values.resize(parameters.size(), 0.f);
    values[*i] = value;
    return true;
}

std::optional<float> AudioMixer::getFloat(std::string_view name) const {
    auto i = indexOf(name);
    if (!i) return std::nullopt;
    return *i < values.size() ? values[*i] : 0.f;
}

void AudioMixer::awake() {
    if (values.size() < parameters.size()) values.resize(parameters.size(), 0.f);
}

}  // namespace engine
