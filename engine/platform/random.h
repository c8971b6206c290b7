#pragma once
// The engine's random numbers: one seeded generator per run, the same sequence on every machine and
// library version (a PCG32 generator written here, no standard distributions).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class Random {
public:
    static constexpr uint32_t DefaultSeed = 1;

    Random();  // seeded with DefaultSeed
    ~Random();

    // Restarts the sequence. Forced values (below) are kept.
    void seed(uint32_t s);

    // An integer in [lo, hi); lo when hi <= lo (then no number is drawn from the generator).
    // Each call is one integer draw: a forced value, when one is queued, is returned instead (clamped into
    // [lo, hi - 1], or lo for an empty range) and the generator is not advanced.
    int range(int lo, int hi);
    // A float in [lo, hi], both ends included (either order of the bounds).
    float range(float lo, float hi);
    // A float in [0, 1], both ends included.
    float value();

    // Queues results for the next integer draws, after any already queued.
    void force(std::vector<int> values);
    std::size_t forcedPending() const { return forced_.size(); }

    // The raw generator: a uniform 32-bit number.
    uint32_t next();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
    std::deque<int> forced_;
};

}  // namespace engine
