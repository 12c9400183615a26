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
    virtual void update();

    std::string displayedTime; // what is on screen
    std::string currentTime;   // what should be

  private:
    const platform::Clock& clock_;
};

// "Sun Jan 02 15:04:05": English day and month names whatever the locale.
std::string formatDateTime(const std::tm& local);
