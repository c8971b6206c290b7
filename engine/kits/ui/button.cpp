/*
 * Turns a tap into a message sent by name, passing back the receiver count.
 */
#include "engine/kits/ui/button.h"

#include "engine/kits/ui/ui_message.h"

namespace engine {

int Button::press() {
    if (!enabled || !gameObject().activeInHierarchy()) return 0;
    return sendControlMessage(*this, "press", target.empty() ? gameObject() : target, message, nullptr);
}

}  // namespace engine
