#pragma once
// TListViewer: rows of items with a focused row, keyboard (arrows, PgUp/PgDn,
// Home/End, typing a letter), click, double click (selectItem), the wheel, and
// a linked vertical scroll bar. TListBox shows a TCollection of strings.
// Data record of TListBox: TListBoxRec (a dialog's record struct holds a
// TListBoxRec member where the list box's data goes).
//
// Rows show getText from column 1, cut at the column's right edge. Enter is
// left to the dialog (its default button); a double click or Space calls
// selectItem. Typing a character focuses the next row whose text, leading
// blanks skipped, begins with it (letter case ignored); the list takes every
// typed character, so plain hot letters of other controls do not fire while
// it has the focus (their Alt keys do). Its scroll bars are shown and hidden
// with it.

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
    void focusItemNum(ccIndex item); // clamped
    void setRange(ccIndex aRange);

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    ushort numCols;
    ccIndex topItem = 0, focused = 0, range = 0;

  private:
    int columnWidth() const;
    int pageSize() const { return size.y * numCols; }
    ccIndex itemAt(TPoint local) const; // -1 outside the rows
    void setBarSteps();
    bool handleKey(const TEvent& event);
    void handleMouse(TEvent& event);
    void searchFor(uchar c);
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
    // Texts of rows that the collection no longer holds are empty; call
    // newList again after changing the collection.
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(const void* rec) override;

    TCollection* items = nullptr;
};
