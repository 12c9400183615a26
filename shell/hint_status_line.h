#pragma once
// The status line of ballorum: F10 opens the menu bar, F1 the read-me file,
// "~Alt-X~ Exit" ends the program; after it the hint of the current help
// context.

#include <string_view>

#include "tv/status_line.h"

class THintStatusLine : public TStatusLine {
  public:
    // bounds: the status line's own row.
    explicit THintStatusLine(const TRect& bounds);
    std::string_view hint(ushort aHelpCtx) override;
};

// The status line creator handed to the framework: the bottom row of the
// application's extent.
TStatusLine* createStatusLine(TRect extent);
