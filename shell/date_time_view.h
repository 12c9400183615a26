#pragma once
// The clock in the top right corner of the desktop: the date and the time to
// the second. update() runs on every idle pass; the view asks for a repaint
// only when the shown text changes, so an idle second costs one formatting
// and one comparison per pass.

#include <ctime>
#include <string>

#include "tv/view.h"

namespace platform {
class Clock;
}

class TDateTimeView : public TView {
  public:
    TDateTimeView(const TRect& bounds, const platform::Clock& clock);
    void draw() override;
    // Its place follows the owner's width (boundsIn).
    void calcBounds(TRect& bounds, TPoint delta) override;
    // Where the clock stands in the top row of an owner that wide: columns
    // 60 to 79 of 80 (the time, then a blank), and on a wider one with its
    // last character in the last column.
    static TRect boundsIn(int width);
    virtual void update();

    std::string displayedTime; // what is on screen
    std::string currentTime;   // what should be

  private:
    const platform::Clock& clock_;
};

// "Sun Jan 02 15:04:05": English day and month names whatever the locale.
std::string formatDateTime(const std::tm& local);
