/*
 * Chains a record's bytes together by exclusive or, in place, and undoes it by running the same
 * steps in reverse order.
 */
#include "store/scramble.h"

namespace store {

namespace {

std::int16_t widened(std::byte b) noexcept {
    return static_cast<std::int16_t>(static_cast<std::int8_t>(b));
}

} // namespace

void scrambleRecord(std::span<std::byte> record) noexcept {
    const std::size_t length = record.size();
    if (length < 2) return;
    // Runs downwards so that each byte takes in the result already formed on its right: 1, 2, 4
    // becomes 7, 6, 3.
    for (std::size_t i = length - 1; i >= 1; --i)
        record[i - 1] ^= record[i];
    record[length - 1] ^= record[0];
}

std::int16_t unscrambleRecord(std::span<std::byte> record) noexcept {
    const std::size_t length = record.size();
    if (length < 2) return 0;
    const std::byte storedFirst = record[0];
    record[length - 1] ^= storedFirst;
    // Runs upwards, before the right neighbour is itself decoded; the last byte had to be restored
    // first.
    for (std::size_t i = 1; i < length; ++i)
        record[i - 1] ^= record[i];

    std::int16_t folded = 0;
    for (std::byte b : record)
        folded = static_cast<std::int16_t>(folded ^ widened(b));
    return static_cast<std::int16_t>(folded - widened(storedFirst));
}

} // namespace store
