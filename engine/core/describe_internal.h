#pragma once
// What the engine keeps with each registered type besides what its describe() said: nothing here is for
// game code, which reads describe.h.
#include <vector>

namespace engine {

// The base of TypeInfo (describe.h).
struct TypeInfoEngineState {
    // Whether components of this type are (or derive from) each class asked about, by the class's kind
    // number: -1 not asked yet, else 0 or 1, each answered by a cast once (see isKind in object_store.h).
    mutable std::vector<signed char> kindAnswers;
};

}  // namespace engine
