/*
 * Checks how times become the 13-character date-hour text, how fixed and system clocks give local
 * time, and how environment variables are read from the process or a fake. The clock test runs in
 * a fixture that sets TZ for the whole process and puts the old state back afterwards.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace {

// tm counts years from 1900 and months from 0. Nothing is normalized, so values out of range reach
// formatDateHour as given.
std::tm brokenDown(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return t;
}

// Each field is clamped by itself: month 13 becomes 12, day 0 becomes 01 and hour 24 becomes 23,
// with no carry into the next field.
TEST(DateHour, IsThirteenZeroPaddedCharactersInEveryCase) {
    struct Case {
        std::tm time;
        const char* text;
    } cases[] = {
        {brokenDown(2024, 3, 7, 9), "2024/03/07-09"},
        {brokenDown(1999, 12, 31, 23), "1999/12/31-23"},
        {brokenDown(2000, 1, 1, 0), "2000/01/01-00"},
        {brokenDown(12345, 13, 0, 24), "9999/12/01-23"}, // out of range: clamped
        {brokenDown(-5, 0, 40, -1), "0000/01/31-00"},
    };
    for (auto& c : cases)
        EXPECT_EQ(platform::formatDateHour(c.time), c.text);
}

// Local time in a fixed zone, whatever the machine's zone is.
class InZone : public ::testing::Test {
  protected:
    std::optional<std::string> saved = platform::Environment::process().get("TZ");
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST_F(InZone, ClocksBreakTheirTimeDownAsLocalTime) {
    platform::FixedClock clock(1709802000); // 2024-03-07 09:00:00 UTC
    EXPECT_EQ(clock.dateHour(), "2024/03/07-09");
    EXPECT_EQ(clock.localNow().tm_min, 0);
    // 09:00 plus 15 hours is midnight, so the date has to move on with the hour.
    clock.advance(15 * 3600);
    EXPECT_EQ(clock.dateHour(), "2024/03/08-00");
    clock.set(0);
    EXPECT_EQ(clock.dateHour(), "1970/01/01-00");

    const std::time_t before = std::time(nullptr);
    const std::time_t now = platform::Clock::system().now();
    EXPECT_GE(now, before);
    EXPECT_EQ(platform::Clock::system().dateHour().size(), 13u);
}

TEST(Environment, ReadsTheProcessOrWhatATestSupplies) {
    setenv("BALLORUM_TEST_VARIABLE", "/data/", 1);
    EXPECT_EQ(platform::Environment::process().get("BALLORUM_TEST_VARIABLE"), "/data/");
    unsetenv("BALLORUM_TEST_VARIABLE");
    EXPECT_EQ(platform::Environment::process().get("BALLORUM_TEST_VARIABLE"), std::nullopt);

    platform::FakeEnvironment fake;
    // A variable set to nothing is still set: get gives an empty string for it, and nullopt for a
    // missing name.
    fake.values["TALVOX"] = "";
    EXPECT_EQ(fake.get("TALVOX"), "");
    EXPECT_EQ(fake.get("BALLORUM"), std::nullopt);
}

} // namespace
