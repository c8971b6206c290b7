// Placeholder until the scheduler lands.
#include "engine/time/scheduler.h"
namespace engine {
struct Scheduler::Impl {};
Scheduler::Scheduler(World&) : impl_(nullptr) {}
Scheduler::~Scheduler() = default;
void Scheduler::invoke(SlotId, std::string, float) {}
void Scheduler::start(SlotId, Routine, std::string) {}
void Scheduler::runDue() {}
size_t Scheduler::pendingCalls() const { return 0; }
size_t Scheduler::runningRoutines() const { return 0; }
}  // namespace engine
