#pragma once
// TLabel: the caption of another view; its hot key (Alt-letter, or the letter
// itself when the focus is not on a text field) or a click focuses the link.
// Highlighted while the link has the focus.

#include "tv/static_text.h"

class TLabel : public TStaticText {
  public:
    TLabel(const TRect& bounds, std::string aText, TView* aLink);
    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    TView* link;
    bool light = false;
};
