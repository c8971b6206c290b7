#include "engine/platform/random.h"

#include <algorithm>

namespace engine {

namespace {
// PCG32's reference stream number, so seeded sequences can be checked against published output.
constexpr uint64_t kStream = 54;
}  // namespace

Random::Random() {
    seed(DefaultSeed);
}

Random::~Random() = default;

void Random::seed(uint32_t s) {
    state_ = 0;
    inc_ = (kStream << 1u) | 1u;
    next();
    state_ += s;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int lo, int hi) {
    if (!forced_.empty()) {
        const int v = forced_.front();
        forced_.pop_front();
        return hi <= lo ? lo : std::clamp(v, lo, hi - 1);
    }
    if (hi <= lo) return lo;
    const auto bound = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    // Rejection below 2^32 mod bound removes the bias of a plain modulo.
    const uint32_t threshold = (0u - bound) % bound;
    uint32_t r;
    do r = next();
    while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(lo) + r % bound);
}

float Random::value() {
    return static_cast<float>(next() * (1.0 / 4294967295.0));
}

float Random::range(float lo, float hi) {
    const double t = next() * (1.0 / 4294967295.0);
    const auto v = static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
    // Rounding to float must not step outside the bounds.
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

void Random::force(std::vector<int> values) {
    forced_.insert(forced_.end(), values.begin(), values.end());
}

}  // namespace engine
