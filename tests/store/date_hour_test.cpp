// The one date-hour of both record kinds. This file includes the elect, note
// and names headers together, as issue creation does: it compiles only while
// each name is defined once.

#include "store/date_hour.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "store/elect_file.h"
#include "store/names_file.h"
#include "store/note_file.h"

namespace {

// A full date-hour is 13 characters. Reading stops at the first NUL or after 13, so a field
// without a NUL still gives a bounded text.
TEST(DateHour, FieldsAreReadUpToTheirNulAndNeverPastThirteen) {
    store::DateHourField field;
    field.fill('9'); // a damaged field without its NUL
    EXPECT_EQ(store::dateHourOf(field), "9999999999999");
    store::setDateHour(field, "2026/11/30-23 and more");
    EXPECT_EQ(store::dateHourOf(field), "2026/11/30-23");
    EXPECT_EQ(field.back(), '\0');
    // Position 12 still held the 3 of the hour 23. A shorter text must clear it, or old digits
    // would remain behind the new NUL.
    store::setDateHour(field, "2026");
    EXPECT_EQ(store::dateHourOf(field), "2026");
    EXPECT_EQ(field[12], '\0'); // the rest NUL-padded
}

// The last check compares whole fields, padding included, so an hour that goes from issue to text
// to note must come back byte for byte the same.
TEST(DateHour, IssueAndNoteHoursAreTheSameField) {
    store::IssueRecord issue{};
    store::setDateHour(issue.endHour, "2026/11/30-23");
    const store::NoteRecord note = store::makeNote(store::dateHourOf(issue.endHour), 5, 'R');
    EXPECT_EQ(note.dueHourText(), store::dateHourOf(issue.endHour));
    EXPECT_EQ(note.dueHour, issue.endHour);
}

// The fixed clock makes both calls see the same moment; with a running clock the hour could turn
// between them.
TEST(DateHour, NowIsTheClocksLocalHour) {
    const platform::FixedClock clock{0};
    EXPECT_EQ(store::currentDateHour(clock), clock.dateHour());
    EXPECT_EQ(store::currentDateHour(clock).size(), store::dateHourLength);
}

// The February cases cover the leap year rule: 2024 is divisible by 4 and 2000 by 400, while 1900
// is divisible by 100 only. The others step just outside a range, change the length, or put a
// wrong character where a digit or separator belongs.
TEST(DateHour, OnlyHoursOfTheCalendarAreReal) {
    struct Case {
        const char* text;
        bool real;
    };
    const Case cases[] = {
        {"2026/03/10-14", true},
        {"2026/12/31-23", true},
        {"2026/01/01-00", true},
        {"2024/02/29-12", true},
        {"2000/02/29-12", true},
        {"1900/02/29-12", false},
        {"2026/02/29-12", false},
        {"2026/04/31-12", false},
        {"2026/13/01-12", false},
        {"2026/00/10-12", false},
        {"2026/03/00-12", false},
        {"2026/03/10-24", false},
        {"2026/03/10-1", false},
        {"2026/03/10-145", false},
        {"2026-03/10-14", false},
        {"2026/03/10/14", false},
        {"20a6/03/10-14", false},
        {"2026/03/1 -14", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::isRealDateHour(c.text), c.real) << c.text;
}

} // namespace
