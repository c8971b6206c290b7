#pragma once
// Delayed calls by name and routine steps: the scheduled work of step 4 of the frame.
//
// Order. Everything that is due when a pass begins runs in that pass, in due order; ties (and work due
// on different clocks) go in scheduling order. Scaled work is due at the scaled time
// (Clock::time()) it asked for, real work at the real time (Clock::realtimeSinceStartup()), next-frame
// waits in the first pass of a later frame. When work of several clocks is due in one pass, the one
// that has been due longest (in seconds of its own clock) goes first.
//
// Work scheduled while a pass runs (a call of 0 seconds, a routine's next wait, a routine started by a
// delayed call) is never run by that pass: it is seen from the next frame's pass on.
//
// Scaled time stands still while the time scale is 0, and so do delayed calls and scaled waits; real
// waits and next-frame waits go on.
//
// Delayed calls
//   - are never cancelled; a call whose behaviour is gone (destroyed with its object or its scene) by the
//     time it is due is dropped without a word;
//   - run whether the behaviour is enabled or not and whether its object is active or not, like a call by
//     name from a button;
//   - run inside the error boundary: a fault in the operation writes one error line
//     "<object>: <Behaviour>.<op>: <what>", and a name the behaviour does not offer writes
//     "<object>: <Behaviour>.invoke: no operation <op>".
//
// Routines (see routine.h)
//   - start() runs the first step at once, inside the caller's frame; the scheduler owns the coroutine
//     frame from then on and resumes it when its wait is over;
//   - a routine stops for good when its owner behaviour is gone: its frame is destroyed (locals run their
//     destructors) at the next pass or when the scheduler is destroyed, and it is never resumed again;
//   - a routine keeps running while its behaviour is disabled or its object inactive;
//   - a step that throws writes one error line "<object>: <Behaviour>.<routine name>: <what>" and ends
//     the routine;
//   - every frame still owned is destroyed with the scheduler (the world drops its scheduler before its
//     objects, so locals of a routine may still look at the world while they are destroyed).
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/time/routine.h"

namespace engine {

class ObjectStore;
class Clock;

class Scheduler {
public:
    Scheduler(ObjectStore& store, const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls operation `op` (taking no argument) of behaviour `behaviour` after `seconds` of scaled time
    // (negative or non-finite delays count as 0).
    void invoke(SlotId behaviour, std::string_view op, float seconds);
    // Runs the routine's first step now, then owns it; it stops when `owner` (a behaviour) is gone. An
    // empty routine, or one whose owner is already gone, is dropped without running.
    void start(SlotId owner, Routine routine, std::string_view name);
    // Step 4 of the frame.
    void runDue();

    // Delayed calls not yet run (including ones whose behaviour has gone and that are dropped when due).
    size_t pendingCalls() const;
    // Routines started and not yet ended or stopped.
    size_t runningRoutines() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
