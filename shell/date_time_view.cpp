/*
 * Turns the local time into a fixed-width text and paints it as a one-row view. update takes the
 * time from the clock and stores the text in currentTime before it calls drawView, because draw
 * paints whatever currentTime holds.
 */
#include "shell/date_time_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "tv/draw_buffer.h"
#include "tv/group.h"

namespace {

constexpr uchar timeColor = 9; // application palette: bright white on blue
constexpr std::size_t blankWidth = 20;

constexpr std::array<const char*, 7> dayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> monthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A broken-down time from a damaged clock must not index outside the names.
const char* nameAt(const auto& names, int index) {
    const auto n = static_cast<int>(names.size());
    // The remainder of a negative number is negative in C++, hence the second step: for index -1
    // of 7 names, -1 + 7 = 6 gives "Sat".
    return names[static_cast<std::size_t>(((index % n) + n) % n)];
}

} // namespace

std::string formatDateTime(const std::tm& local) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d", nameAt(dayNames, local.tm_wday),
                  nameAt(monthNames, local.tm_mon), local.tm_mday % 100, local.tm_hour % 100,
                  local.tm_min % 100, local.tm_sec % 100);
    return text;
}

// Both texts start as 20 blanks, which no formatted time equals, so the first update repaints.
TDateTimeView::TDateTimeView(const TRect& bounds, const platform::Clock& clock)
    : TView(bounds), displayedTime(blankWidth, ' '), currentTime(blankWidth, ' '), clock_(clock) {}

TRect TDateTimeView::boundsIn(int width) {
    constexpr int classicWidth = 80;
    constexpr int timeWidth = 19; // "Sun Jan 02 15:04:05"
    // At width 100 the left edge is 81 and the text fills columns 81 to 99. Below 20 columns the
    // result is negative, and the view then starts at column 0.
    const int left = width <= classicWidth ? width - timeWidth - 1 : width - timeWidth;
    return TRect(std::max(left, 0), 0, width, 1);
}

void TDateTimeView::calcBounds(TRect& bounds, TPoint) {
    bounds = boundsIn(owner != nullptr ? owner->size.x : size.x);
}

void TDateTimeView::draw() {
    TDrawBuffer b;
    const uchar color = mapColor(timeColor);
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(0, currentTime, color);
    writeLine(0, 0, size.x, 1, b);
}

void TDateTimeView::update() {
    currentTime = formatDateTime(clock_.localNow());
    if (currentTime != displayedTime) {
        drawView();
        displayedTime = currentTime;
    }
}
