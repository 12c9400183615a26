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

TEST(DateHour, FieldsAreReadUpToTheirNulAndNeverPastThirteen) {
    store::DateHourField field;
    field.fill('9'); // a damaged field without its NUL
    EXPECT_EQ(store::dateHourOf(field), "9999999999999");
    store::setDateHour(field, "2026/11/30-23 and more");
    EXPECT_EQ(store::dateHourOf(field), "2026/11/30-23");
    EXPECT_EQ(field.back(), '\0');
    store::setDateHour(field, "2026");
    EXPECT_EQ(store::dateHourOf(field), "2026");
    EXPECT_EQ(field[12], '\0'); // the rest NUL-padded
}

TEST(DateHour, IssueAndNoteHoursAreTheSameField) {
    store::IssueRecord issue{};
    store::setDateHour(issue.endHour, "2026/11/30-23");
    const store::NoteRecord note = store::makeNote(store::dateHourOf(issue.endHour), 5, 'R');
    EXPECT_EQ(note.dueHourText(), store::dateHourOf(issue.endHour));
    EXPECT_EQ(note.dueHour, issue.endHour);
}

TEST(DateHour, NowIsTheClocksLocalHour) {
    const platform::FixedClock clock{0};
    EXPECT_EQ(store::currentDateHour(clock), clock.dateHour());
    EXPECT_EQ(store::currentDateHour(clock).size(), store::dateHourLength);
}

} // namespace
