#include "engine/time/scheduler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/object_store.h"
#include "engine/time/clock.h"

namespace engine {

namespace {

// Delays are floats and the clock sums frame steps; a due time that lands on a frame boundary must not
// slip a frame because of rounding. Ten microseconds is far below any frame step.
constexpr double kDueSlack = 1e-5;

double sanitize(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

struct Scheduler::Impl {
    enum class Kind : uint8_t { Free, Call, Routine, Stopped };

    // One delayed call or one started routine. A routine is in exactly one queue while it waits.
    struct Work {
        Kind kind = Kind::Free;
        SlotId owner;
        std::string text;  // operation of a call, name of a routine
        Routine::Handle routine;
    };
    struct Entry {
        double due;
        uint64_t seq;
        uint32_t work;
    };
    // std heaps keep the greatest on top; this puts the earliest (then the first scheduled) there.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct FrameEntry {
        uint64_t frame;  // frame in which the wait began
        uint64_t seq;
        uint32_t work;
    };
    struct DueNow {
        double overdue;
        uint64_t seq;
        uint32_t work;
    };

    Impl(ObjectStore& s, const Clock& c) : world(s), clock_(c) {}

    ObjectStore& world;
    const Clock& clock_;
    std::vector<Work> work;
    std::vector<uint32_t> freeWork;
    std::vector<Entry> scaled, real;  // heaps ordered by Later
    std::vector<FrameEntry> frameWaits;
    std::vector<uint32_t> routines;  // work slots of live routines, for the owner sweep
    std::vector<DueNow> batch;
    uint64_t nextSeq = 0;
    size_t calls = 0;

    uint32_t alloc(Kind kind, SlotId owner, std::string text, Routine::Handle h) {
        uint32_t i;
        if (!freeWork.empty()) {
            i = freeWork.back();
            freeWork.pop_back();
        } else {
            i = static_cast<uint32_t>(work.size());
            work.emplace_back();
        }
        work[i] = Work{kind, owner, std::move(text), h};
        return i;
    }

    void release(uint32_t i) {
        work[i] = Work{};
        freeWork.push_back(i);
    }

    void push(std::vector<Entry>& heap, double due, uint32_t i) {
        heap.push_back(Entry{due, nextSeq++, i});
        std::push_heap(heap.begin(), heap.end(), Later{});
    }

    void wait(uint32_t i, const RoutineWait& w) {
        const Clock& clock = clock_;
        switch (w.clock) {
            case RoutineWait::Clock::Scaled:
                push(scaled, clock.time() + sanitize(w.seconds), i);
                break;
            case RoutineWait::Clock::Real:
                push(real, clock.realtimeSinceStartup() + sanitize(w.seconds), i);
                break;
            case RoutineWait::Clock::Frame:
                frameWaits.push_back(FrameEntry{clock.frameCount(), nextSeq++, i});
                break;
        }
    }

    void endRoutine(uint32_t i) {
        if (work[i].routine) work[i].routine.destroy();
        std::erase(routines, i);
        release(i);
    }

    // Runs one step of routine i; afterwards it waits again, or it has ended and its slot is free.
    void step(uint32_t i) {
        Routine::Handle h = work[i].routine;
        h.resume();
        // The step may have scheduled more work and moved `work`: look the slot up again.
        Routine::promise_type& p = h.promise();
        if (p.error) {
            std::string what;
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
                what = "unknown exception";
            }
            if (Component* c = world.component(work[i].owner)) world.reportFault(*c, work[i].text, what);
            endRoutine(i);
            return;
        }
        if (h.done()) {
            endRoutine(i);
            return;
        }
        wait(i, p.wait);
    }

    // Destroys the frames of routines whose behaviour is gone; their queue entries free the slot later.
    void sweep() {
        std::vector<Routine::Handle> doomed;
        std::erase_if(routines, [&](uint32_t i) {
            Work& w = work[i];
            if (world.component(w.owner)) return false;
            doomed.push_back(std::exchange(w.routine, {}));
            w.kind = Kind::Stopped;
            return true;
        });
        // Destroyed only now: a frame's locals may schedule work as they go.
        for (Routine::Handle h : doomed) h.destroy();
    }

    void run(uint32_t i) {
        Work& w = work[i];
        switch (w.kind) {
            case Kind::Free:
                assert(false && "scheduled work without a slot");
                return;
            case Kind::Stopped:
                release(i);
                return;
            case Kind::Routine:
                if (!world.component(w.owner)) {
                    endRoutine(i);
                    return;
                }
                step(i);
                return;
            case Kind::Call: {
                SlotId owner = w.owner;
                std::string op = std::move(w.text);
                release(i);
                --calls;
                Component* c = world.component(owner);
                if (!c || !c->typeInfo().isBehaviour) return;
                Component& b = *c;
                if (!world.callOperation(b, op, nullptr, op))
                    world.reportFault(b, "invoke", fmt::format("no operation {}", op));
                return;
            }
        }
    }

    void collect(std::vector<Entry>& heap, double now) {
        while (!heap.empty() && heap.front().due <= now + kDueSlack) {
            std::pop_heap(heap.begin(), heap.end(), Later{});
            const Entry& e = heap.back();
            batch.push_back(DueNow{std::max(0.0, now - e.due), e.seq, e.work});
            heap.pop_back();
        }
    }

    void runDue() {
        sweep();
        const Clock& clock = clock_;
        // Take everything due before running any of it, so that work scheduled by this pass waits.
        batch.clear();
        collect(scaled, clock.time());
        collect(real, clock.realtimeSinceStartup());
        if (!frameWaits.empty()) {
            const uint64_t frame = clock.frameCount();
            std::erase_if(frameWaits, [&](const FrameEntry& f) {
                if (f.frame >= frame) return false;
                batch.push_back(DueNow{0.0, f.seq, f.work});
                return true;
            });
        }
        std::sort(batch.begin(), batch.end(), [](const DueNow& a, const DueNow& b) {
            return a.overdue != b.overdue ? a.overdue > b.overdue : a.seq < b.seq;
        });
        // Nothing but this function touches the batch, so running work (which may schedule) cannot disturb
        // it.
        for (size_t k = 0; k < batch.size(); ++k) run(batch[k].work);
        batch.clear();
    }

    ~Impl() {
        // A frame's locals may schedule, or even start a routine, while they are destroyed: take the list
        // first and repeat until nothing is left.
        while (!routines.empty()) {
            std::vector<uint32_t> doomed = std::move(routines);
            routines.clear();
            for (uint32_t i : doomed)
                if (Routine::Handle h = std::exchange(work[i].routine, {})) h.destroy();
        }
    }
};

Scheduler::Scheduler(ObjectStore& store, const Clock& clock) : impl_(new Impl(store, clock)) {}

Scheduler::~Scheduler() {
    delete impl_;
}

void Scheduler::invoke(SlotId behaviour, std::string op, float seconds) {
    uint32_t i = impl_->alloc(Impl::Kind::Call, behaviour, std::move(op), {});
    ++impl_->calls;
    impl_->push(impl_->scaled, impl_->clock_.time() + sanitize(seconds), i);
}

void Scheduler::start(SlotId owner, Routine routine, std::string name) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!impl_->world.component(owner)) {
        h.destroy();
        return;
    }
    uint32_t i = impl_->alloc(Impl::Kind::Routine, owner, std::move(name), h);
    impl_->routines.push_back(i);
    impl_->step(i);
}

void Scheduler::runDue() {
    impl_->runDue();
}

size_t Scheduler::pendingCalls() const {
    return impl_->calls;
}

size_t Scheduler::runningRoutines() const {
    return impl_->routines.size();
}

}  // namespace engine
