#include "engine/time/scheduler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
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

struct DueEntry {
    double due;
    uint32_t work;
};

// Work due later than a queue's buckets reach, earliest first: a heap with four children to a node, half
// the depth of a binary one, with the children of a node side by side in memory.
class DueHeap {
public:
    using Entry = DueEntry;

    bool empty() const { return heap_.empty(); }
    double earliest() const { return heap_.front().due; }

    void push(double due, uint32_t work) {
        size_t i = heap_.size();
        heap_.emplace_back();
        while (i > 0) {
            size_t parent = (i - 1) / kArity;
            if (heap_[parent].due <= due) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = Entry{due, work};
    }

    Entry pop() {
        const Entry top = heap_.front();
        const Entry last = heap_.back();
        heap_.pop_back();
        const size_t n = heap_.size();
        if (n == 0) return top;
        // Sink the last entry from the root into the hole.
        const Entry* h = heap_.data();
        size_t i = 0;
        while (true) {
            const size_t first = kArity * i + 1;
            size_t least;
            if (first + kArity <= n) {
                // A full node: the least of four in two rounds of two, by arithmetic rather than by
                // branches, which random due times would mispredict half the time.
                const size_t a = first + size_t(h[first + 1].due < h[first].due);
                const size_t b = first + 2 + size_t(h[first + 3].due < h[first + 2].due);
                least = a + (b - a) * size_t(h[b].due < h[a].due);
            } else if (first < n) {
                least = first;
                for (size_t c = first + 1; c < n; ++c)
                    if (h[c].due < h[least].due) least = c;
            } else {
                break;
            }
            if (!(h[least].due < last.due)) break;
            heap_[i] = h[least];
            i = least;
        }
        heap_[i] = last;
        return top;
    }

private:
    static constexpr size_t kArity = 4;
    std::vector<Entry> heap_;
};

// Scheduled work of one clock, by due time. Work due in the next 16 seconds sits in a ring of buckets of a
// 64th of a second each, so that scheduling is an append and a pass visits only the buckets whose time has
// come; work due later waits in a heap and moves into the ring as its bucket comes in reach. The bucket
// the clock is in is sorted once, latest first, and a pass that ends inside it takes what is due from its
// end: a pass with nothing due reads one value. Only the due time orders the queue: a pass sorts what it
// takes by the order rule anyway (see runDue).
class DueQueue {
public:
    void push(double due, uint32_t work) {
        const double bucket = std::floor(due / kWidth);
        if (!(bucket < static_cast<double>(current_ + kBuckets))) {
            later_.push(due, work);
            return;
        }
        place(DueEntry{due, work}, std::max(static_cast<int64_t>(bucket), current_));
    }

    // Hands `take` every entry due at or before `until`, bucket by bucket, earliest first within a bucket.
    template <class Take>
    void takeDue(double until, Take&& take) {
        const auto last = static_cast<int64_t>(std::floor(until / kWidth));
        while (current_ < last) {
            if (inRing_ == 0) {
                // Nothing in reach: jump to the clock's bucket and bring in what has come in reach since.
                current_ = last;
                currentSorted_ = false;
                refill();
                break;
            }
            std::vector<DueEntry>& bucket = ring_[current_ & kMask];
            if (!bucket.empty()) {
                std::sort(bucket.begin(), bucket.end(),
                          [](const DueEntry& a, const DueEntry& b) { return a.due < b.due; });
                for (const DueEntry& e : bucket) take(e);
                inRing_ -= bucket.size();
                bucket.clear();
            }
            ++current_;
            currentSorted_ = false;
            refill();
        }
        std::vector<DueEntry>& bucket = ring_[current_ & kMask];
        if (bucket.empty()) return;
        if (!currentSorted_) {
            std::sort(bucket.begin(), bucket.end(),
                      [](const DueEntry& a, const DueEntry& b) { return a.due > b.due; });
            currentSorted_ = true;
        }
        while (!bucket.empty() && bucket.back().due <= until) {
            take(bucket.back());
            bucket.pop_back();
            --inRing_;
        }
    }

private:
    static constexpr double kWidth = 1.0 / 64;
    static constexpr int64_t kBuckets = 1024;
    static constexpr int64_t kMask = kBuckets - 1;

    // Into bucket `k` (the current one or later, within reach); the current bucket stays sorted once it is.
    void place(const DueEntry& e, int64_t k) {
        std::vector<DueEntry>& bucket = ring_[k & kMask];
        if (k == current_ && currentSorted_) {
            auto at = std::upper_bound(bucket.begin(), bucket.end(), e.due,
                                       [](double due, const DueEntry& x) { return due > x.due; });
            bucket.insert(at, e);
        } else {
            bucket.push_back(e);
        }
        ++inRing_;
    }

    // Moves the heap's work whose bucket has come in reach into the ring.
    void refill() {
        while (!later_.empty() &&
               std::floor(later_.earliest() / kWidth) < static_cast<double>(current_ + kBuckets)) {
            const DueEntry e = later_.pop();
            place(e, std::max(static_cast<int64_t>(std::floor(e.due / kWidth)), current_));
        }
    }

    std::vector<std::vector<DueEntry>> ring_ = std::vector<std::vector<DueEntry>>(kBuckets);
    int64_t current_ = 0;  // the bucket the clock was in at the last pass; those before it are empty
    bool currentSorted_ = false;
    size_t inRing_ = 0;
    DueHeap later_;
};

// Operation and routine names, each kept once (a game has a few dozen), so that queued work carries a
// number instead of a string and the queue of a busy level stays small enough for the cache.
class Names {
public:
    uint32_t intern(std::string_view name) {
        if (auto it = ids_.find(name); it != ids_.end()) return it->second;
        const auto id = static_cast<uint32_t>(names_.size());
        ids_.emplace(names_.emplace_back(name), id);
        return id;
    }
    // Stays valid while more names are added.
    const std::string& operator[](uint32_t id) const { return names_[id]; }

private:
    // Names are short: comparing them in line is cheaper than a call to memcmp.
    struct Same {
        bool operator()(std::string_view a, std::string_view b) const {
            if (a.size() != b.size()) return false;
            for (size_t k = 0; k < a.size(); ++k)
                if (a[k] != b[k]) return false;
            return true;
        }
    };
    std::deque<std::string> names_;
    // Keys view names_.
    std::unordered_map<std::string_view, uint32_t, std::hash<std::string_view>, Same> ids_;
};

}  // namespace

struct Scheduler::Impl {
    enum class Kind : uint8_t { Free, Call, Routine, Stopped };

    // One delayed call or one started routine. A routine is in exactly one queue while it waits.
    struct Work {
        Kind kind = Kind::Free;
        uint32_t name = 0;  // operation of a call, name of a routine (in `names`)
        SlotId owner;
        uint64_t seq = 0;  // when it was last scheduled: ties go in this order
        Routine::Handle routine;
    };
    struct FrameEntry {
        uint64_t frame;  // frame in which the wait began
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
    Names names;
    std::vector<Work> work;
    std::vector<uint32_t> freeWork;
    DueQueue scaled, real;
    std::vector<FrameEntry> frameWaits;
    std::vector<uint32_t> routines;  // work slots of live routines, for the owner sweep
    std::vector<DueNow> batch;
    uint64_t nextSeq = 0;
    size_t calls = 0;

    uint32_t alloc(Kind kind, SlotId owner, std::string_view name, Routine::Handle h) {
        uint32_t i;
        if (!freeWork.empty()) {
            i = freeWork.back();
            freeWork.pop_back();
        } else {
            i = static_cast<uint32_t>(work.size());
            work.emplace_back();
        }
        Work& w = work[i];
        w.kind = kind;
        w.owner = owner;
        w.name = names.intern(name);
        w.routine = h;
        return i;
    }

    void release(uint32_t i) {
        Work& w = work[i];
        w.kind = Kind::Free;
        w.routine = {};
        freeWork.push_back(i);
    }

    void push(DueQueue& queue, double due, uint32_t i) {
        work[i].seq = nextSeq++;
        queue.push(due, i);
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
                work[i].seq = nextSeq++;
                frameWaits.push_back(FrameEntry{clock.frameCount(), i});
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
            if (Component* c = world.component(work[i].owner))
                world.reportFault(*c, names[work[i].name], what);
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
                const SlotId owner = w.owner;
                const std::string& op = names[w.name];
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

    void collect(DueQueue& queue, double now) {
        queue.takeDue(now + kDueSlack, [&](const DueEntry& e) {
            batch.push_back(DueNow{std::max(0.0, now - e.due), work[e.work].seq, e.work});
        });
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
                batch.push_back(DueNow{0.0, work[f.work].seq, f.work});
                return true;
            });
        }
        // Mostly in order already: one clock's work comes out by due time.
        auto first = [](const DueNow& a, const DueNow& b) {
            return a.overdue != b.overdue ? a.overdue > b.overdue : a.seq < b.seq;
        };
        if (!std::is_sorted(batch.begin(), batch.end(), first)) std::sort(batch.begin(), batch.end(), first);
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

void Scheduler::invoke(SlotId behaviour, std::string_view op, float seconds) {
    uint32_t i = impl_->alloc(Impl::Kind::Call, behaviour, op, {});
    ++impl_->calls;
    impl_->push(impl_->scaled, impl_->clock_.time() + sanitize(seconds), i);
}

void Scheduler::start(SlotId owner, Routine routine, std::string_view name) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!impl_->world.component(owner)) {
        h.destroy();
        return;
    }
    uint32_t i = impl_->alloc(Impl::Kind::Routine, owner, name, h);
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
