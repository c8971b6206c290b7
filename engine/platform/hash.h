#pragma once
// FNV-1a over bytes, 64 bits: the same value on every platform for the same bytes. Not for anything an
// adversary chooses to collide; for caches, tables and end-state hashes.
#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr uint64_t kFnvOffset = 14695981039346656037ull;

// Continues the hash `h` over `n` bytes at `p` (start from kFnvOffset).
inline uint64_t fnv1a(const void* p, size_t n, uint64_t h = kFnvOffset) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

}  // namespace engine
