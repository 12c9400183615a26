#pragma once
// The desktop: the area between the menu bar and the status line, with its
// background pattern, holding the windows.

#include "tv/group.h"

class TBackground : public TView {
  public:
    TBackground(const TRect& bounds, char aPattern);
    void draw() override;
    TPalette getPalette() const override;
    char pattern;
};

class TDeskTop : public TGroup {
  public:
    static constexpr char defaultBkgrnd = '\xB0';
    explicit TDeskTop(const TRect& bounds);
    void handleEvent(TEvent& event) override; // cmNext / cmPrev between windows
    // A window whose bounds reach past the last row is moved up just enough
    // to fit (a 24-row terminal leaves 22 rows); otherwise it stays as given.
    void placeInserted(TView* p) override;
    // So also after the desktop shrank (a shorter terminal): what reaches
    // past the new last row moves up, as far as the top.
    void changeBounds(const TRect& bounds) override;
    TBackground* background = nullptr;
};
