#pragma once
// Clusters of items with a 16-bit value: TCheckBoxes (bit i marks item i) and
// TRadioButtons (the value is the index of the chosen item). Arrows move, Space
// or a click presses, an item's hot key presses it. Data record: the 16-bit value.
// Items fill the rows top to bottom, then further columns to the right.
// An item whose bit of enableMask is clear is drawn grey with its state and
// cannot be pressed (the arrows still pass over it).

#include <cstdint>
#include <string>
#include <vector>

#include "tv/view.h"

class TCluster : public TView {
  public:
    TCluster(const TRect& bounds, std::vector<std::string> aStrings);
    void draw() override = 0;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(const void* rec) override;
    virtual bool mark(int item) = 0;
    virtual void press(int item) = 0;
    virtual void movedTo(int item);
    bool buttonState(int item) const; // whether item may be pressed

    ushort value = 0;
    std::uint32_t enableMask = 0xFFFFFFFF; // bit i enables item i (items from 32 on always)
    int sel = 0;
    std::vector<std::string> strings;

  protected:
    void drawBox(const char* icon, char marker); // icon like " [ ] ", marker drawn at position 2
    int findSel(TPoint local) const;
    void placeCursor(); // on the focused item's marker

  private:
    int count() const { return static_cast<int>(strings.size()); }
    int rows() const { return size.y > 0 ? size.y : 1; }
    int column(int item) const; // x of the item's column
    void moveSel(int item);     // sel = item, told to movedTo
    bool handleKey(TEvent& event);
};

class TCheckBoxes : public TCluster {
  public:
    using TCluster::TCluster;
    void draw() override;
    bool mark(int item) override;
    void press(int item) override;
};

class TRadioButtons : public TCluster {
  public:
    using TCluster::TCluster;
    void draw() override;
    bool mark(int item) override;
    void press(int item) override;
    void movedTo(int item) override;
    void setData(const void* rec) override; // the chosen item becomes sel
};
