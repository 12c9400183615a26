#pragma once
// The voter line of an account: the text by which the voter list shows it and
// other screens find its name by number.
//
//   position | content
//   ---------+----------------------------------------------------------------
//      0..25 | name, padded with blanks
//         26 | blank
//     27..31 | "X" or blank for 0x10, 0x08, 0x04, 0x02, 0x01, in that order
//       32.. | account number in decimal

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/account_record.h"

namespace store {

inline constexpr std::size_t voterLineNumberPosition = 32;
inline constexpr std::size_t voterLineRefereePosition = 29;

inline constexpr std::size_t voterLineMaxSize = voterLineNumberPosition + 11;

// The voter line of account n, or an empty text when its name is empty (such
// an account has no line).
std::string formatVoterLine(std::int32_t n, const AccountRecord& record);
// The same line written to out; answers its length, 0 for none.
std::size_t writeVoterLine(char (&out)[voterLineMaxSize], std::int32_t n,
                           const AccountRecord& record);

// A voter line and the account it belongs to, as they are sorted.
struct VoterLineRef {
    std::string_view text;
    std::int32_t account;
};

// Puts voter lines in unsigned byte order (the voter list's), in time linear
// in their count: a radix sort on one byte after another, and a comparison
// sort only among a few lines at a time, or lines whose first 32 bytes (name
// and marks) are equal.
void sortVoterLines(std::vector<VoterLineRef>& lines);

// The account number of a voter line: the decimal number at position 32;
// none when the line has no number there or one beyond any account.
std::optional<std::int32_t> accountNumberOf(std::string_view line);

// The name an account is shown by, from its voter line: the name without
// the blanks that pad it, or "account #n" when the account has no line (a
// damaged record, or an account created since the lines were built).
std::string accountName(std::string_view voterLine, std::int32_t n);
// The name in a voter line without the blanks that pad it; empty for none.
std::string_view voterLineName(std::string_view voterLine);

} // namespace store
