#include "store/history_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace store {

namespace {

// libsodium is made ready once, before its first use (it picks its
// fastest code and opens the system's random source).
void requireSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("the history hash cannot start");
}

} // namespace

HistoryHash historyHashOf(std::span<const std::byte> bytes) {
    requireSodium();
    static_assert(sizeof(HistoryHash) == crypto_hash_sha256_BYTES);
    HistoryHash hash{};
    if (crypto_hash_sha256(reinterpret_cast<unsigned char*>(hash.data()),
                           reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 0)
        throw std::runtime_error("the history hash failed");
    return hash;
}

void historyRandomBytes(std::span<std::byte> out) {
    requireSodium();
    randombytes_buf(out.data(), out.size());
}

} // namespace store
