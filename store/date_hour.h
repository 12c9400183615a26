#pragma once
// The date-hour "YYYY/MM/DD-HH": when an issue opens, closes and is settled,
// and from when a note is due. The files keep it in a 14-byte field, the
// text and a NUL, and it is compared as text: the order of the texts is the
// order of the hours. Header-only, so that the note-file library (which
// blalarm links alone) needs nothing more.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace store {

inline constexpr std::size_t dateHourLength = 13; // "YYYY/MM/DD-HH"

// A date-hour field as the files hold it.
using DateHourField = std::array<char, dateHourLength + 1>;

// The text of a field up to its NUL, at most 13 characters, so a field
// without its NUL is still read safely.
inline std::string dateHourOf(const DateHourField& field) {
    const auto end = std::find(field.begin(), field.begin() + dateHourLength, '\0');
    return std::string(field.begin(), end);
}

// The field set from a text, cut to 13 characters and padded with NULs.
inline void setDateHour(DateHourField& field, std::string_view dateHour) {
    field.fill('\0');
    std::memcpy(field.data(), dateHour.data(), std::min(dateHour.size(), dateHourLength));
}

// The date-hour of the clock's local time now.
inline std::string currentDateHour(const platform::Clock& clock) {
    return clock.dateHour();
}

} // namespace store
