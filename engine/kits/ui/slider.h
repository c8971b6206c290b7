#pragma once
// Slider: an on-screen slider from minValue to maxValue. When its value changes through set(), its
// message goes to the behaviours of its target (its own object when no target is set) with the new value
// as a number, or without argument to an operation that takes none (see ui_message.h).
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Slider : public Component {
public:
    float value = 0.f;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    GameObject target;
    std::string message;

    // Clamps `v` to the range (and rounds it with wholeNumbers), stores it and fires the change handler
    // when the stored value changed. A value that is not a number is ignored. Returns how many behaviours
    // received the message.
    int set(float v);
    void setWithoutNotify(float v);

    static void describe(Describe<Slider>& d) {
        d.field("value", &Slider::value)
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .ref("target", &Slider::target)
            .field("message", &Slider::message);
    }

private:
    float clamped(float v) const;
};

}  // namespace engine
