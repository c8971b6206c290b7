#pragma once
// Toggle: an on-screen on/off switch. When its state changes through set(), its message goes to the
// behaviours of its target (its own object when no target is set) with the new state as a boolean
// argument, or without argument to an operation that takes none (see ui_message.h).
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Toggle : public Component {
public:
    bool isOn = true;
    GameObject target;
    std::string message;

    // Switches to `on` and fires the change handler, only when that is a change (as a tap always is).
    // Returns how many behaviours received the message.
    int set(bool on);
    // Switches without firing (code putting the switch in line with a stored setting).
    void setWithoutNotify(bool on) { isOn = on; }

    static void describe(Describe<Toggle>& d) {
        d.field("isOn", &Toggle::isOn).ref("target", &Toggle::target).field("message", &Toggle::message);
    }
};

}  // namespace engine
