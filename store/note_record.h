#pragma once
// One note of bl_note.dat, the channel from ballorum to blalarm. The file is a
// plain sequence of these records in the order appended; there is no header.
//
//   offset | size | field
//   -------+------+--------------------------------------------------------
//        0 |   14 | dueHour  "YYYY/MM/DD-HH" and a NUL: due from this hour on
//       14 |    2 | account  account number the note is for (little-endian)
//       16 |    1 | code     'R' referee, 'C' invited, 'X' vote canceled,
//          |      |          'D' done (any other code is ignored)
//       17 |    1 | cr       carriage return (13)
//       18 |    1 | lf       line feed (10)
//
// All fields are byte-sized, so the record is exactly 19 bytes whatever the
// account number holds: no byte is ever translated, added or dropped.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/date_hour.h"
#include "store/little_endian.h"

namespace store {

inline constexpr std::string_view noteFileName = "bl_note.dat";

inline constexpr char noteReferee = 'R';
inline constexpr char noteInvited = 'C';
inline constexpr char noteCanceled = 'X';
inline constexpr char noteDone = 'D';

struct NoteRecord {
    DateHourField dueHour = {};
    le16 account;
    char code = noteDone;
    char cr = '\r';
    char lf = '\n';

    // The first 13 characters of dueHour, compared as a string with the
    // current date-hour to decide whether the note is due.
    std::string_view dueHourText() const { return {dueHour.data(), dateHourLength}; }
};

inline constexpr std::size_t noteRecordSize = 19;

static_assert(sizeof(NoteRecord) == noteRecordSize && alignof(NoteRecord) == 1);
static_assert(offsetof(NoteRecord, dueHour) == 0);
static_assert(offsetof(NoteRecord, account) == 14);
static_assert(offsetof(NoteRecord, code) == 16);
static_assert(offsetof(NoteRecord, cr) == 17);
static_assert(offsetof(NoteRecord, lf) == 18);

// A note due from dueHour (its first 13 characters; shorter texts are padded
// with NULs) for account, about code.
NoteRecord makeNote(std::string_view dueHour, std::uint16_t account, char code);

} // namespace store
