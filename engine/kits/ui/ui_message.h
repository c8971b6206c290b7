#pragma once
// How on-screen controls reach the game: a named operation sent to the behaviours of a target object.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/value.h"

namespace engine {

class Component;

// Sends `op` to every behaviour on `receiver` that has it (enabled or not); nothing when the receiver is
// gone or inactive in the hierarchy, or `op` is empty. `value` is what the control reports: a receiving
// operation that takes an argument of that kind gets it, one that takes none is called without it, one
// that takes another kind is not called and writes an error line. When the receiver is active but no
// behaviour on it has `op`, `control` writes one error line. Returns how many behaviours were called.
int sendControlMessage(const Component& control, std::string_view action, GameObject receiver,
                       std::string_view op, const Value* value);

}  // namespace engine
