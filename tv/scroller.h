#pragma once
// TScroller: a view over a larger virtual area, scrolled by two scroll bars
// (delta is the top left of the visible part, limit the size of the area).

#include "tv/view.h"

class TScrollBar;

class TScroller : public TView {
  public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
    void handleEvent(TEvent& event) override; // follows cmScrollBarChanged
    void changeBounds(const TRect& bounds) override;
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
    virtual void scrollDraw(); // takes delta from the bars, redraws
    void scrollTo(int x, int y);
    void setLimit(int x, int y);
    void write(opstream& os) const override;
    void read(ipstream& is) override;

    TPoint delta, limit;
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
};
