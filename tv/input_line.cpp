/*
 * Edits one line of text with a cursor, a selection and a scroll offset, all byte indexes into
 * data. Key and mouse handling moves these fields; adjust() then brings them back into range,
 * scrolls the cursor into sight and redraws. The selection runs from selStart up to but not
 * including selEnd. The text leaves column 0 and the last column to the scroll arrows.
 */
#include "tv/input_line.h"

#include <algorithm>
#include <cstring>

#include "tv/keys.h"

namespace {

enum : uchar { cPassive = 1, cActive = 2, cSelected = 3, cArrows = 4 };
constexpr char leftArrow = '\x11';
constexpr char rightArrow = '\x10';

bool isWordChar(char c) {
    return c != ' ';
}

} // namespace

// maxLen is at least 1, room for the NUL, and at most 0xFFFF, so that dataSize() can return it.
TInputLine::TInputLine(const TRect& bounds, int aMaxLen)
    : TView(bounds), maxLen(std::clamp(aMaxLen, 1, 0xFFFF)) {
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
    setCursor(1, 0);
}

TPalette TInputLine::getPalette() const {
    static const char bytes[] = {19, 19, 20, 21};
    return TPalette(bytes, sizeof bytes);
}

bool TInputLine::canScroll(int delta) const {
    if (delta < 0) return firstPos > 0;
    return length() - firstPos > size.x - 2;
}

void TInputLine::draw() {
    const int textWidth = std::max(0, size.x - 2);
    const uchar color = mapColor(getState(sfFocused) ? cActive : cPassive);
    // data is public and may have shrunk since the last adjust(); substr() throws on a start past
    // the end.
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(0, firstPos)), data.size());
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(1, std::string_view(data).substr(from, static_cast<std::size_t>(textWidth)), color);
    if (getState(sfFocused)) {
        // With selStart 3, selEnd 8 and firstPos 5, l is 0 and r is 3, so columns 1 to 3 are
        // highlighted.
        const int l = std::max(0, selStart - firstPos);
        const int r = std::min(textWidth, selEnd - firstPos);
        if (l < r) b.moveChar(l + 1, 0, mapColor(cSelected), r - l);
    }
    if (canScroll(-1)) b.moveChar(0, leftArrow, mapColor(cArrows), 1);
    if (canScroll(1)) b.moveChar(size.x - 1, rightArrow, mapColor(cArrows), 1);
    writeLine(0, 0, size.x, size.y, b);
}

// The text is cut first because the positions are clamped to its length; selEnd is clamped after
// selStart, its lower bound.
void TInputLine::adjust() {
    if (length() > capacity()) data.resize(static_cast<std::size_t>(capacity()));
    const int len = length();
    curPos = std::clamp(curPos, 0, len);
    selStart = std::clamp(selStart, 0, len);
    selEnd = std::clamp(selEnd, selStart, len);
    const int textWidth = std::max(0, size.x - 2);
    firstPos = std::clamp(firstPos, 0, std::max(0, len - textWidth));
    if (curPos < firstPos) firstPos = curPos;
    // The cursor may stand just after the last text cell: with textWidth 10 and curPos 15,
    // firstPos 0 becomes 5.
    if (curPos - firstPos > textWidth) firstPos = curPos - textWidth;
    setCursor(curPos - firstPos + 1, 0);
    drawView();
}

void TInputLine::setText(std::string s) {
    data = std::move(s);
    adjust(); // cuts to capacity
    curPos = length();
    selStart = selEnd = 0;
    adjust();
}

void TInputLine::selectAll(bool enable) {
    selStart = 0;
    curPos = selEnd = enable ? length() : 0;
    firstPos = 0;
    adjust();
}

// The exact comparison with sfSelected relies on that bit arriving alone, as TGroup::setCurrent()
// sends it; the other bits are tested by mask.
void TInputLine::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & sfCursorIns) != 0) overwrite = enable;
    // Tab or a click into the line selects its text; leaving shows its start.
    if (aState == sfSelected)
        selectAll(enable);
    else if ((aState & (sfFocused | sfCursorIns)) != 0)
        drawView();
}

// Needs a non-empty selection; otherwise curPos would jump to selStart, which is 0 after a plain
// move.
void TInputLine::deleteSelection() {
    data.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
    curPos = selStart;
    selStart = selEnd = 0;
}

void TInputLine::moveCursor(int to, bool extend) {
    to = std::clamp(to, 0, length());
    if (extend) {
        // The anchor is the end of the selection away from the cursor. With 2 to 5 selected and
        // the cursor at 5, Shift-Left keeps 2 and selects 2 to 4.
        const int anchor = !hasSelection() ? curPos : (curPos == selStart ? selEnd : selStart);
        selStart = std::min(anchor, to);
        selEnd = std::max(anchor, to);
    } else {
        selStart = selEnd = 0;
    }
    curPos = to;
}

void TInputLine::typeChar(char c) {
    if (getState(sfCursorIns)) {
        // Overwrite mode is for typing over a prefilled text: a selection
        // (the whole text, after Tab) is not deleted, typing starts at its start.
        if (hasSelection()) {
            curPos = selStart;
            selStart = selEnd = 0;
        }
        // At the end of the text nothing is left to overwrite, so c is inserted below.
        if (curPos < length()) {
            data[static_cast<std::size_t>(curPos++)] = c;
            return;
        }
    } else if (hasSelection()) {
        deleteSelection();
    }
    if (length() < capacity()) data.insert(static_cast<std::size_t>(curPos++), 1, c);
}

// Answers false for a key it does not use, such as Tab, Enter or Esc, so the event stays
// uncleared.
bool TInputLine::handleKey(const TEvent& event) {
    const ushort key = event.keyDown.keyCode;
    const bool shift = (event.keyDown.controlKeyState & kbShift) != 0;
    switch (key) {
    case kbLeft:
        moveCursor(curPos - 1, shift);
        break;
    case kbRight:
        moveCursor(curPos + 1, shift);
        break;
    case kbHome:
        moveCursor(0, shift);
        break;
    case kbEnd:
        moveCursor(length(), shift);
        break;
    case kbCtrlLeft: {
        int p = curPos;
        // Spaces are skipped before the word: in "ab cd  " p goes from 7 to 5, then to 3.
        while (p > 0 && !isWordChar(data[static_cast<std::size_t>(p - 1)]))
            --p;
        while (p > 0 && isWordChar(data[static_cast<std::size_t>(p - 1)]))
            --p;
        moveCursor(p, shift);
        break;
    }
    case kbCtrlRight: {
        int p = curPos;
        while (p < length() && isWordChar(data[static_cast<std::size_t>(p)]))
            ++p;
        while (p < length() && !isWordChar(data[static_cast<std::size_t>(p)]))
            ++p;
        moveCursor(p, shift);
        break;
    }
    case kbIns:
        setState(sfCursorIns, !getState(sfCursorIns));
        break;
    case kbDel:
        if (hasSelection())
            deleteSelection();
        else if (curPos < length())
            data.erase(static_cast<std::size_t>(curPos), 1);
        break;
    case kbCtrlY:
        data.clear();
        curPos = selStart = selEnd = 0;
        break;
    default: {
        const uchar c = event.keyDown.charCode();
        if (c == '\b' || event.keyDown.keyCode == kbCtrlBack) { // Backspace, Ctrl-H, Ctrl-Backspace
            if (hasSelection()) {
                deleteSelection();
            } else if (curPos > 0) {
                data.erase(static_cast<std::size_t>(--curPos), 1);
            }
        } else if (c >= ' ') {
            typeChar(static_cast<char>(c));
        } else {
            return false;
        }
    }
    }
    return true;
}

// Column 1 shows the character at firstPos, hence the - 1: column 4 with firstPos 5 is index 8.
int TInputLine::positionAt(TPoint global) const {
    const int x = std::max(makeLocal(global).x, 1);
    return std::clamp(x + firstPos - 1, 0, length());
}

void TInputLine::handleMouse(TEvent& event) {
    const TPoint local = makeLocal(event.mouse.where);
    const int textWidth = std::max(0, size.x - 2);
    // A press on an arrow scrolls by one and drags the cursor along; left out of sight, it would
    // make adjust() scroll back.
    if (local.x <= 0 && canScroll(-1)) {
        --firstPos;
        curPos = std::clamp(curPos, firstPos, firstPos + textWidth);
    } else if (local.x >= size.x - 1 && canScroll(1)) {
        ++firstPos;
        curPos = std::clamp(curPos, firstPos, firstPos + textWidth);
    } else if ((event.mouse.eventFlags & meDoubleClick) != 0) {
        selectAll(true);
        return;
    } else {
        const int anchor = positionAt(event.mouse.where);
        curPos = anchor;
        selStart = selEnd = 0;
        adjust();
        while (mouseEvent(event, evMouseMove)) {
            curPos = positionAt(event.mouse.where);
            // The anchor stays fixed, so dragging back past it swaps which end follows the mouse.
            selStart = std::min(anchor, curPos);
            selEnd = std::max(anchor, curPos);
            adjust();
        }
    }
    adjust();
}

void TInputLine::handleEvent(TEvent& event) {
    TView::handleEvent(event); // a click focuses the line first
    if (event.what == evMouseDown) {
        handleMouse(event);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        adjust(); // the text may have been changed from outside
        if (handleKey(event)) {
            adjust();
            clearEvent(event);
        }
    }
}

ushort TInputLine::dataSize() {
    return static_cast<ushort>(maxLen);
}

void TInputLine::getData(void* rec) {
    char* out = static_cast<char*>(rec);
    // rec must have room for maxLen bytes. The zero fill clears old contents and supplies the NUL
    // after at most maxLen - 1 characters.
    std::memset(out, 0, static_cast<std::size_t>(maxLen));
    const std::size_t n = std::min(data.size(), static_cast<std::size_t>(capacity()));
    std::memcpy(out, data.data(), n);
}

void TInputLine::setData(const void* rec) {
    const char* in = static_cast<const char*>(rec);
    // The bound stops the read at maxLen - 1 bytes when no NUL is found.
    data.assign(in, strnlen(in, static_cast<std::size_t>(capacity())));
    selectAll(true);
}
