/*
 * Delivers a control's named operation to the behaviours of one object. It first gathers those
 * that have the operation, then calls them one by one, matching the argument kind exactly, and
 * counts the calls that callOperation reports as made.
 */
#include "engine/kits/ui/ui_message.h"

#include <vector>

#include "engine/core/object_store_internal.h"
#include "engine/runtime/world.h"

namespace engine {

int sendControlMessage(const Component& control, std::string_view action, GameObject receiver,
                       std::string_view op, const Value* value) {
    ObjectStore& w = *control.store();
    const ObjectData* d = StoreInternal::data(w, receiver.id());
    if (op.empty() || !d || !d->activeInHierarchy) return 0;
    // Ids, not pointers: an operation may destroy other receivers or the object itself, so `d` is
    // not read once the calls begin.
    std::vector<SlotId> receivers;
    for (auto& c : d->components)
        if (c->typeInfo().isBehaviour && c->typeInfo().op(op)) receivers.push_back(c->id());
    if (receivers.empty()) {
        w.reportFault(control, action,
                      fmt::format("no behaviour on \"{}\" has the operation {}", d->name, op));
        return 0;
    }
    int n = 0;
    for (SlotId id : receivers) {
        Component* c = w.component(id);
        if (!c) continue;  // destroyed by an earlier receiver
        Component& b = *c;
        const OpInfo* info = b.typeInfo().op(op);
        // Kinds are not converted: a toggle's boolean sent to an operation that takes a number is
        // reported and not counted.
        if (info->arg == ValueKind::None) {
            n += w.callOperation(b, op, nullptr, op) ? 1 : 0;
        } else if (value && info->arg == value->kind) {
            n += w.callOperation(b, op, value, op) ? 1 : 0;
        } else {
            w.reportFault(b, op,
                          fmt::format("takes {}, but the control sends {}", kindName(info->arg),
                                      value ? kindName(value->kind) : kindName(ValueKind::None)));
        }
    }
    return n;
}

}  // namespace engine
