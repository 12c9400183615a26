#pragma once
// TScrollBar: vertical when one column wide, else horizontal. Arrows, page
// areas, thumb drag and the wheel change its value; every change broadcasts
// cmScrollBarChanged (infoPtr = the bar) to its owner. With sbHandleKeyboard
// (ofPostProcess) it also takes the arrow and page keys.
//
// Parts (scrollStep's argument): 0 left arrow, 1 right arrow, 2 page left,
// 3 page right, 4 up arrow, 5 down arrow, 6 page up, 7 page down, 8 thumb.

#include "tv/view.h"

class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);
    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    virtual void scrollDraw(); // broadcasts the change
    virtual int scrollStep(int part);
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    int value = 0, minVal = 0, maxVal = 0, pgStep = 1, arStep = 1;
    bool handleKeyboard = false; // with ofPostProcess: keys left over by the focused view

  private:
    bool vertical() const { return size.x == 1; }
    int length() const;             // cells along the bar, at least 3
    int thumbPos() const;           // cell of the thumb, 1 .. length() - 2
    int partAt(TPoint local) const; // -1 outside
    int valueAt(int cell) const;    // the value a thumb at cell stands for
    void dragThumb(TEvent& event);
    bool handleKey(const TEvent& event);
};
