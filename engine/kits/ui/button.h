#pragma once
// Button: an on-screen button. A press sends its message to the behaviours of its target (its own object
// when no target is set), like a call by name.
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

// `patrol check`'s rule for a control's message: something on the receiver (the target, or the control's
// own object) offers that operation.
ValueProblems messageProblems(const Component& control, GameObject target, const std::string& message);

class Button : public Component {
public:
    GameObject target;  // empty: the button's own object
    std::string message;
    // Esc (a phone's back key) presses the topmost cancel button on screen: pause, resume, back.
    bool cancel = false;

    // A tap: nothing when the button is disabled or its object inactive in the hierarchy; otherwise the
    // message goes to every behaviour on the target that has it (see ui_message.h), then each enabled
    // ButtonListener on the button's object sends its own, in component order. Returns how many
    // behaviours received them.
    int press();

    static void describe(Describe<Button>& d) {
        d.ref("target", &Button::target)
            .field("message", &Button::message)
            .field("cancel", &Button::cancel)
            .check([](const Button& b) { return messageProblems(b, b.target, b.message); });
    }
};

// One more thing a button does when pressed: its message to its target, after the button's own (a
// second listener, as a report of the press). Does nothing without a Button beside it.
class ButtonListener : public Component {
public:
    GameObject target;  // empty: the button's own object
    std::string message;

    static void describe(Describe<ButtonListener>& d) {
        d.ref("target", &ButtonListener::target)
            .field("message", &ButtonListener::message)
            .check([](const ButtonListener& l) { return messageProblems(l, l.target, l.message); });
    }
};

}  // namespace engine
