#pragma once
// TScrollBar: vertical when one column wide, else horizontal. Arrows, page
// areas, thumb drag and the wheel change its value; every change broadcasts
// cmScrollBarChanged (infoPtr = the bar) to its owner. With sbHandleKeyboard
// (ofPostProcess) it also takes the arrow and page keys.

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
    bool handleKeyboard = false;
};
