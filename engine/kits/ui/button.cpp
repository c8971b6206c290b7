/*
 * Presses a button by sending its message and then those of the listeners beside it, and checks
 * that a control's message names an operation its receiver offers. The listeners are noted by id
 * before anything is sent and looked up again afterwards, because a message may change the
 * objects.
 */
#include "engine/kits/ui/button.h"

#include <fmt/format.h>

#include <vector>

#include "engine/kits/ui/ui_message.h"
#include "engine/runtime/world.h"

namespace engine {

ValueProblems messageProblems(const Component& control, GameObject target, const std::string& message) {
    // A control may go without a message, so an empty one is no problem.
    if (message.empty()) return {};
    const GameObject receiver = target.empty() ? control.gameObject() : target;
    if (!receiver.alive()) return {};  // a dangling reference is the loader's to report
    for (const Component* c : receiver.components())
        if (c->typeInfo().op(message)) return {};
    return {{"message", fmt::format("nothing on \"{}\" offers \"{}\"; name an operation of a behaviour there",
                                    receiver.name(), message)}};
}

int Button::press() {
    if (!enabled || !gameObject().activeInHierarchy()) return 0;
    // Listed before the button's own message runs: one that hides the button leaves its listeners to run.
    std::vector<SlotId> listeners;
    for (Component* c : gameObject().components())
        if (dynamic_cast<ButtonListener*>(c)) listeners.push_back(c->id());
    int received =
        sendControlMessage(*this, "press", target.empty() ? gameObject() : target, message, nullptr);
    // A listener that is gone by its turn is skipped, and `enabled` is read now, so an earlier
    // message can still switch one off.
    for (SlotId id : listeners)
        if (auto* l = dynamic_cast<ButtonListener*>(store()->component(id)); l && l->enabled)
            received += sendControlMessage(*l, "press", l->target.empty() ? l->gameObject() : l->target,
                                           l->message, nullptr);
    return received;
}

}  // namespace engine
