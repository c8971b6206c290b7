#pragma once
// Delayed calls by name and routine steps, run in due order (ties in scheduling order) at step 4 of
// the frame. Work scheduled while the pass runs is seen from the next frame on.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/time/routine.h"

namespace engine {

class World;

class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();

    // Calls operation `op` of behaviour `behaviour` after `seconds` of scaled time; never cancelled,
    // dropped when the behaviour is gone by then.
    void invoke(SlotId behaviour, std::string op, float seconds);
    // Runs the routine's first step now, then owns it; it stops when `owner` (a behaviour) is gone.
    void start(SlotId owner, Routine routine, std::string name);
    // Step 4 of the frame.
    void runDue();

    size_t pendingCalls() const;
    size_t runningRoutines() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
