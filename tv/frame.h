#pragma once
// The frame of a window: border, title, close box, window number.

#include "tv/view.h"

class TFrame : public TView {
  public:
    explicit TFrame(const TRect& bounds);
    void draw() override;
    void handleEvent(TEvent& event) override; // click on the close box: cmClose
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
};
