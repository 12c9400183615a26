#include "store/history_tag.h"

#include <pthread.h>

#include <cstddef>
#include <span>

#include "store/history_hash.h"

namespace store {

namespace {

struct TagSource {
    std::uint64_t seed = 0;
    std::uint64_t count = 0;
    bool seeded = false;
};

// Each thread's own, so that no lock is needed.
thread_local TagSource source;

// A forked child must not repeat its parent's tags: it takes a seed of its
// own. Only the forking thread lives on in the child.
void forgetSeed() {
    source.seeded = false;
}

// The finaliser of SplitMix64: a bijection of 64-bit words that spreads
// every bit of its input over the whole output.
std::uint64_t mix(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

std::uint64_t newHistoryTag() {
    [[maybe_unused]] static const int registered = pthread_atfork(nullptr, nullptr, forgetSeed);
    for (;;) {
        if (!source.seeded) {
            historyRandomBytes(std::as_writable_bytes(std::span(&source.seed, 1)));
            source.count = 0;
            source.seeded = true;
        }
        // An odd step makes seed + count * step distinct for every count.
        const std::uint64_t tag = mix(source.seed + ++source.count * 0x9E3779B97F4A7C15ULL);
        if (tag != 0) return tag;
    }
}

} // namespace store
