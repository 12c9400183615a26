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
    TBackground* background = nullptr;
};
