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

// Whether text is a date-hour of the calendar: 13 characters "YYYY/MM/DD-HH"
// with a month 01 to 12, a day that month has in that year (leap years as
// the Gregorian calendar counts them) and an hour 00 to 23.
inline bool isRealDateHour(std::string_view text) {
    if (text.size() != dateHourLength || text[4] != '/' || text[7] != '/' || text[10] != '-')
        return false;
    int value[4] = {};
    const std::size_t starts[4] = {0, 5, 8, 11};
    const std::size_t widths[4] = {4, 2, 2, 2};
    for (int f = 0; f < 4; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + widths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value[f] = value[f] * 10 + (text[i] - '0');
        }
    }
    const int year = value[0], month = value[1], day = value[2], hour = value[3];
    if (month < 1 || month > 12 || day < 1 || hour > 23) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= days[month - 1];
}

// The date-hour of the clock's local time now.
inline std::string currentDateHour(const platform::Clock& clock) {
    return clock.dateHour();
}

} // namespace store
