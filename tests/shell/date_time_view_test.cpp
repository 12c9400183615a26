#include "shell/date_time_view.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "terminal/test_screen.h"
#include "tv/program.h"

namespace {

std::tm brokenDown(int wday, int mon, int mday, int hour, int min, int sec) {
    std::tm t{};
    t.tm_wday = wday;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return t;
}

TEST(FormatDateTime, DayMonthDayOfMonthAndTime) {
    struct Case {
        std::tm time;
        const char* text;
    };
    const std::vector<Case> cases{
        {brokenDown(0, 0, 2, 15, 4, 5), "Sun Jan 02 15:04:05"},
        {brokenDown(6, 11, 31, 23, 59, 59), "Sat Dec 31 23:59:59"},
        {brokenDown(3, 5, 9, 0, 0, 0), "Wed Jun 09 00:00:00"},
        // A damaged broken-down time gives some text, never a crash.
        {brokenDown(9, 14, 1, 1, 1, 1), "Tue Mar 01 01:01:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(c.time), c.text);
}

// Counts how often the compositor had to draw the clock.
class CountingClock : public TDateTimeView {
  public:
    using TDateTimeView::TDateTimeView;
    void draw() override {
        ++draws;
        TDateTimeView::draw();
    }
    int draws = 0;
};

class DateTimeViewTest : public ::testing::Test {
  protected:
    TTestScreen screen{80, 25};
    TApplication app{screen, TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar,
                                       &TProgram::initDeskTop}};
    platform::FixedClock clock{1700000000};
    CountingClock* view = nullptr;

    void SetUp() override {
        view = new CountingClock(TRect(60, 0, 80, 1), clock);
        app.deskTop->insert(view);
        app.flushScreen();
    }
};

TEST_F(DateTimeViewTest, ShowsTwentyBlanksBeforeTheFirstUpdate) {
    EXPECT_EQ(view->currentTime, std::string(20, ' '));
    for (int x = 60; x < 80; ++x) {
        EXPECT_EQ(screen.charAt(x, 1), ' ') << x;
        EXPECT_EQ(screen.attrAt(x, 1), 0x1F) << x;
    }
}

TEST_F(DateTimeViewTest, RedrawsOnlyWhenTheTextChanges) {
    const int before = view->draws;
    view->update();
    app.flushScreen();
    const std::string shown = formatDateTime(clock.localNow());
    EXPECT_EQ(screen.region(60, 1, 80, 2), shown);
    EXPECT_EQ(screen.attrAt(79, 1), 0x1F);
    EXPECT_EQ(view->displayedTime, shown);
    EXPECT_EQ(view->draws, before + 1);

    view->update();
    view->update();
    app.flushScreen();
    EXPECT_EQ(view->draws, before + 1);

    clock.advance(1);
    view->update();
    app.flushScreen();
    EXPECT_EQ(view->draws, before + 2);
    EXPECT_EQ(screen.region(60, 1, 80, 2), formatDateTime(clock.localNow()));
}

// The idle loop wakes on the second; the text the clock then reads is that
// second, not the one before (a coarser clock lags the boundary by a tick).
TEST(DateTimeViewOnTheSystemClock, JustAfterASecondsBoundaryShowsThatSecond) {
    TDateTimeView view(TRect(60, 0, 80, 1), platform::Clock::system());
    for (int i = 0; i < 2; ++i) {
        ::poll(nullptr, 0, TProgram::msToNextSecond());
        view.update();
        const std::time_t woke =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        ASSERT_NE(localtime_r(&woke, &local), nullptr);
        EXPECT_EQ(view.currentTime, formatDateTime(local)) << i;
    }
}

} // namespace
