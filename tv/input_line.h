#pragma once
// TInputLine: a one-line text field of a fixed capacity (maxLen bytes
// including the terminating NUL, so at most maxLen - 1 characters). Insert and
// overwrite mode (Ins), Home/End/arrows/Del/Backspace, horizontal scrolling.
// Data record: maxLen bytes, the NUL-terminated text.
//
// Overwrite mode is the sfCursorIns state (block cursor): set it with
// setState(sfCursorIns, true); `overwrite` mirrors it. Receiving the focus
// (Tab, a click, setData) selects the whole text, so typing replaces it; in
// overwrite mode typing goes over the text from the selection's start
// instead. Shift with the arrows, Home and End selects. Characters are taken from the low byte of
// keyDown.keyCode, so a subclass may change the byte before passing the
// event on.

#include <string>

#include "tv/view.h"

class TInputLine : public TView {
  public:
    TInputLine(const TRect& bounds, int aMaxLen);
    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    TPalette getPalette() const override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(const void* rec) override;

    const std::string& text() const { return data; }
    void setText(std::string s); // cut to maxLen - 1; cursor at the end
    void selectAll(bool enable);

    std::string data; // the text (CP437 bytes)
    int maxLen;
    int curPos = 0, firstPos = 0, selStart = 0, selEnd = 0;
    bool overwrite = false; // mirrors sfCursorIns

  private:
    int capacity() const { return maxLen - 1; }
    int length() const { return static_cast<int>(data.size()); }
    bool canScroll(int delta) const;
    bool hasSelection() const { return selStart < selEnd; }
    void deleteSelection();
    void moveCursor(int to, bool extend);
    void typeChar(char c);
    bool handleKey(const TEvent& event);
    void handleMouse(TEvent& event);
    int positionAt(TPoint global) const;
    void adjust(); // keeps positions in range and the cursor in sight
};
