#pragma once
// The records of bl_history.dat: every change of the data files, one record
// each, appended and never rewritten. Each record holds the hash of the one
// before it, so the file is one chain that a hand edit anywhere breaks.
// All integers are little-endian.
//
// HistoryRecord (variable length L, 92 to 1024 bytes)
//  offset | size | field
//       0 |    4 | length    L, the whole record
//       4 |    4 | sequence  0 for the first record, one more for each next
//       8 |   32 | previous  SHA-256 of the previous record's bytes 0 to
//         |      |           L - 37 (its hash); zero in the first
//      40 |    4 | minute    the workstation's local date and time, in
//         |      |           minutes since 1970/01/01 00:00
//      44 |    2 | kind      HistoryKind
//      46 |    2 | account   the account that made the change; 65535 none
//      48 |    8 | tag       random mark of an elect-file change, which its
//         |      |           log entry carries too; zero for other files
//      56 |    n | body      by kind, below
//  56 + n |   32 | hash      SHA-256 of bytes 0 to 55 + n
//  88 + n |    4 | length    L again, so that the file reads backwards
//
// Bodies:
//   start:  16 bytes  the data directory's random id;
//            1 byte   1 when the directory held data before its history
//   vote:    u16 issue, u16 account voted for, i16 value (0: an invitation)
//   recovered: u16 Recovery
//   others:  u16 subject (account, category or issue number; 0 for the
//            setup), u8 count,
//            then count field changes: u8 field, u8 length, the old text,
//            u8 length, the new text (texts at most 255 bytes)
//
// The first record of a file is a start record.

#include <cstddef>
#include <cstdint>

namespace store {

inline constexpr std::size_t historyHeadSize = 56;
inline constexpr std::size_t historyTailSize = 36; // hash and length
inline constexpr std::size_t historyMinRecord = historyHeadSize + historyTailSize;
inline constexpr std::size_t historyMaxRecord = 1024;
inline constexpr std::size_t historyMaxBody = historyMaxRecord - historyMinRecord;
inline constexpr std::size_t historyIdSize = 16;
inline constexpr std::uint16_t historyNoAccount = 65535;

// Where the fields lie.
inline constexpr std::size_t historyLengthAt = 0;
inline constexpr std::size_t historySequenceAt = 4;
inline constexpr std::size_t historyPreviousAt = 8;
inline constexpr std::size_t historyMinuteAt = 40;
inline constexpr std::size_t historyKindAt = 44;
inline constexpr std::size_t historyAccountAt = 46;
inline constexpr std::size_t historyTagAt = 48;
static_assert(historyPreviousAt + 32 == historyMinuteAt);
static_assert(historyTagAt + 8 == historyHeadSize);
static_assert(historyMinRecord == 92);

enum class HistoryKind : std::uint16_t {
    start = 1,
    accountCreated = 2,
    accountRenamed = 3,
    privilegesChanged = 4,
    passwordChanged = 5,
    setupChanged = 6,
    categoryCreated = 7,
    issueCreated = 8,
    issueEdited = 9,
    vote = 10,
    issueSettled = 11,
    recovered = 12,
};

// The fields a field change names.
enum class HistoryField : std::uint8_t {
    issueKind = 1,
    category = 2,
    referee = 3,
    privateIssue = 4,
    secretTally = 5,
    outcomes = 6,
    votesPerVoter = 7,
    startHour = 8,
    endHour = 9,
    settleHour = 10,
    question = 11,
    state = 12,
    verdict = 13,
    winningOutcome = 14,
    accountName = 20,
    privileges = 21,
    newAccountPrivileges = 30,
    disallowNewAccounts = 31,
    categoryName = 40,
};

} // namespace store
