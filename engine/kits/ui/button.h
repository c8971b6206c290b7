#pragma once
// Button: an on-screen button. A press sends its message to the behaviours of its target (its own object
// when no target is set), like a call by name.
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Button : public Component {
public:
    GameObject target;  // empty: the button's own object
    std::string message;
    // Esc (a phone's back key) presses the topmost cancel button on screen: pause, resume, back.
    bool cancel = false;

    // A tap: nothing when the button is disabled or its object inactive in the hierarchy; otherwise the
    // message goes to every behaviour on the target that has it (see ui_message.h). Returns how many
    // behaviours received it.
    int press();

    static void describe(Describe<Button>& d) {
        d.ref("target", &Button::target).field("message", &Button::message).field("cancel", &Button::cancel);
    }
};

}  // namespace engine
