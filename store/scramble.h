#pragma once
// The keyless exclusive-or chain that setup and account records pass through
// on their way to and from the disk. It only keeps names and settings from
// showing as text in the files; it protects nothing (passwords are hashed,
// see password_hash.h).

#include <cstddef>
#include <cstdint>
#include <span>

namespace store {

// Plain record to stored form, in place. Stored byte i (i < L-1) is the
// exclusive or of plain bytes i..L-1; the last stored byte is that of plain
// bytes 0..L-2. A buffer shorter than two bytes is left as it is.
void scrambleRecord(std::span<std::byte> record) noexcept;

// Stored form back to the plain record, in place. Answers the check value:
// the exclusive or of the decoded bytes (sign-widened) minus the stored first
// byte, which is 0 for every buffer of two or more bytes.
std::int16_t unscrambleRecord(std::span<std::byte> record) noexcept;

} // namespace store
