#pragma once
// AudioMixer: the mix the sources play through, with named exposed parameters (levels in decibels,
// as a sound designer sets them: 0 is the authored level, -80 silence).
//
// A scene file names the parameters and may give their starting values, in order:
//   { "type": "AudioMixer", "parameters": ["BG_Sound", "Music"], "values": [0, -10] }
// A parameter without a value starts at 0. The mixer starts at these values every run; nothing of it is
// stored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class AudioMixer : public Component {
public:
    std::vector<std::string> parameters;  // exposed names, in file order
    std::vector<float> values;            // parallel to parameters (padded with 0 at creation)

    // Sets an exposed parameter; false (and nothing changes) when no parameter has that name or the
    // value is not finite.
    bool setFloat(std::string_view name, float value);
    // The parameter's value, or nothing when no parameter has that name.
    std::optional<float> getFloat(std::string_view name) const;

    void awake() override;
    static void describe(Describe<AudioMixer>& d) {
        d.field("parameters", &AudioMixer::parameters).field("values", &AudioMixer::values);
    }

private:
    std::optional<size_t> indexOf(std::string_view name) const;
};

}  // namespace engine
