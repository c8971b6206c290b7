#pragma once
// Generational ids for objects and components.
//
// An id is a slot index plus the generation the slot had when the id was made. Generations come from
// one process-wide counter and are never reused, so an id from an earlier run of the world, or from a
// slot that has since been freed and reused, is detectably stale. Generation 0 means empty.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown when a stale or empty handle is used, or a required component is missing. The world catches
// it at the callback boundary and writes one error line naming the object, the behaviour and the
// callback; game code never catches it.
struct MissingObject : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SlotId {
    uint32_t index = 0;       // for an empty id: what it was meant to be (the store's note on a miss)
    uint32_t generation = 0;  // 0: empty

    bool empty() const { return generation == 0; }
    // Every empty id equals every other, whatever note it carries.
    friend bool operator==(SlotId a, SlotId b) {
        return a.generation == b.generation && (a.generation == 0 || a.index == b.index);
    }
};

// Next generation for a freshly allocated slot; never 0, never repeats within a process.
uint32_t nextGeneration();

}  // namespace engine
