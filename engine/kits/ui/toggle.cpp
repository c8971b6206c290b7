/*
 * Switches the stored state first, then sends the message, and does nothing when nothing changes.
 */
#include "engine/kits/ui/toggle.h"

#include "engine/kits/ui/ui_message.h"

namespace engine {

int Toggle::set(bool on) {
    if (on == isOn) return 0;
    isOn = on;
    Value v{ValueKind::Bool, on};
    return sendControlMessage(*this, "set", target.empty() ? gameObject() : target, message, &v);
}

}  // namespace engine
