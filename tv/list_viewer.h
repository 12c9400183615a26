#pragma once
// TListViewer: rows of items with a focused row, keyboard (arrows, PgUp/PgDn,
// Home/End, typing a letter), click, double click (selectItem), the wheel, and
// a linked vertical scroll bar. TListBox shows a TCollection of strings.
// Data record of TListBox: TListBoxRec.

#include <string>

#include "tv/collections.h"
#include "tv/view.h"

class TScrollBar;

class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                TScrollBar* aVScrollBar);
    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    void changeBounds(const TRect& bounds) override;
    TPalette getPalette() const override;
    virtual std::string getText(ccIndex item, int maxLen);
    virtual bool isSelected(ccIndex item);
    virtual void selectItem(ccIndex item); // broadcasts cmListItemSelected to the owner
    virtual void focusItem(ccIndex item);
    void focusItemNum(ccIndex item);       // clamped
    void setRange(ccIndex aRange);

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    ushort numCols;
    ccIndex topItem = 0, focused = 0, range = 0;
};

struct TListBoxRec {
    TCollection* items = nullptr;
    ushort selection = 0;
};

class TListBox : public TListViewer {
public:
    TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);
    std::string getText(ccIndex item, int maxLen) override;
    virtual void newList(TCollection* aList); // not owned
    TCollection* list() const { return items; }
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(const void* rec) override;

    TCollection* items = nullptr;
};
