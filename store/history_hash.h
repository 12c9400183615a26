#pragma once
// The hash that chains bl_history.dat, and the random bytes of its ids and
// change marks, both from libcrypto through these two functions only.

#include <array>
#include <cstddef>
#include <span>

namespace store {

inline constexpr std::size_t historyHashSize = 32;
using HistoryHash = std::array<std::byte, historyHashSize>;

// SHA-256 of bytes. Throws std::runtime_error when libcrypto fails.
HistoryHash historyHashOf(std::span<const std::byte> bytes);
// Fills out with random bytes. Throws std::runtime_error when none can be had.
void historyRandomBytes(std::span<std::byte> out);

} // namespace store
