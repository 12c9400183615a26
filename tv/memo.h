#pragma once
// TMemo: a small multi-line editor over a fixed buffer of bufSize bytes.
// Lines end with carriage return + line feed. Arrows, Home/End, Enter,
// Backspace/Del, typing in insert mode; the view scrolls to keep the cursor in
// sight. Data record: TMemoData-like (16-bit length, then bufSize bytes).
// A lone line feed or carriage return (text from elsewhere) also ends a line;
// Backspace and Del remove a line end whole. Tab is left to the dialog.

#include <string>

#include "tv/view.h"

class TScrollBar;

class TMemo : public TView {
  public:
    TMemo(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, ushort aBufSize);
    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
    ushort dataSize() override;       // 2 + bufSize
    void getData(void* rec) override; // length (little-endian 16 bits), then the bytes
    void setData(const void* rec) override;

    const std::string& text() const { return buffer; }
    void setText(std::string s); // cut to bufSize

    std::string buffer;
    ushort bufSize;
    int curPos = 0; // byte offset of the cursor
    TPoint delta;   // scroll offset
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

  private:
    int length() const { return static_cast<int>(buffer.size()); }
    int lineStart(int pos) const;
    int lineEnd(int pos) const;
    int breakAt(int pos) const;     // length of the line end that starts at pos (0: none)
    int breakBefore(int pos) const; // length of the line end that ends at pos (0: none)
    int lineCount() const;
    TPoint cursorCell() const; // column and row of curPos in the text
    int positionOf(int row, int column) const;
    void moveVertically(int rows);
    void insert(std::string_view s);
    bool handleKey(const TEvent& event);
    void update(); // scrolls the cursor into sight, sets the bars and the cursor
    void showDelta();
    int wantedColumn_ = 0; // kept across Up and Down
};
