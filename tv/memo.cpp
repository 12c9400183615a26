/*
 * Edits a text kept as one string of bytes, with the cursor as a byte offset into it. Rows and
 * columns are not stored: the helpers find them by walking over the line ends. Keys and clicks
 * change buffer and curPos, and update then corrects the cursor, scrolls it into sight, sets the
 * bars and redraws. The bars and the wheel change only delta and go through showDelta, so the
 * cursor may be out of sight until the next key or click. Code that changes buffer or curPos
 * directly must call update afterwards.
 */
#include "tv/memo.h"

#include <algorithm>
#include <cstring>

#include "tv/keys.h"
#include "tv/scroll_bar.h"

namespace {

// The first entry of getPalette, counted from 1; draw uses no other.
enum : uchar { cNormal = 1 };
constexpr int wheelRows = 3;
constexpr ushort largestBuffer = 0xFFFF - 2; // the record's size must fit 16 bits

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

TMemo::TMemo(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, ushort aBufSize)
    : TView(bounds), bufSize(std::min(aBufSize, largestBuffer)), hScrollBar(aHScrollBar),
      vScrollBar(aVScrollBar) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast | evMouseWheel;
    showCursor();
    update();
}

TPalette TMemo::getPalette() const {
    // A memo in a dialog looks like the input lines beside it.
    static const char bytes[] = {19, 20};
    return TPalette(bytes, sizeof bytes);
}

// Walks back to just after the previous line end, or to 0. In "ab\r\ncd" position 5 gives 4.
int TMemo::lineStart(int pos) const {
    while (pos > 0 && !isLineEnd(buffer[static_cast<std::size_t>(pos - 1)]))
        --pos;
    return pos;
}

// Gives the offset of the first line end byte at or after pos, or length() on the last line. In
// "ab\r\ncd" position 0 gives 2 and position 4 gives 6.
int TMemo::lineEnd(int pos) const {
    while (pos < length() && !isLineEnd(buffer[static_cast<std::size_t>(pos)]))
        ++pos;
    return pos;
}

int TMemo::breakAt(int pos) const {
    if (pos >= length() || !isLineEnd(buffer[static_cast<std::size_t>(pos)])) return 0;
    // compare stops at the end of the buffer, so a carriage return as the last byte counts as a
    // line end of 1.
    return buffer.compare(static_cast<std::size_t>(pos), 2, "\r\n") == 0 ? 2 : 1;
}

int TMemo::breakBefore(int pos) const {
    // The pair is tested first: its line feed alone would give 1, and Left would stop between the
    // two bytes.
    if (pos >= 2 && buffer.compare(static_cast<std::size_t>(pos - 2), 2, "\r\n") == 0) return 2;
    return pos >= 1 && isLineEnd(buffer[static_cast<std::size_t>(pos - 1)]) ? 1 : 0;
}

// An empty text has one line, and a line end at the very end opens another: "a\r\nb\r\n" has 3.
int TMemo::lineCount() const {
    int lines = 1;
    for (int p = 0; p < length();) {
        const int b = breakAt(p);
        lines += b > 0 ? 1 : 0;
        p += std::max(1, b);
    }
    return lines;
}

TPoint TMemo::cursorCell() const {
    int row = 0;
    for (int p = 0; p < curPos;) {
        const int b = breakAt(p);
        // A line end counts once the cursor is past all of it. In "ab\r\ncd" position 5 gives row
        // 1, column 1.
        if (b > 0 && p + b <= curPos) {
            ++row;
            p += b;
        } else {
            ++p;
        }
    }
    return {curPos - lineStart(curPos), row};
}

// The reverse of cursorCell, with the column limited to the line: in "ab\r\ncd" row 1, column 5
// gives 6, the end of the text. A negative row counts as row 0.
int TMemo::positionOf(int row, int column) const {
    int start = 0;
    for (int r = 0; r < row; ++r) {
        const int end = lineEnd(start);
        if (end >= length()) break; // past the last line: stay on it
        start = end + breakAt(end);
    }
    return std::min(start + std::max(0, column), lineEnd(start));
}

void TMemo::draw() {
    const uchar color = mapColor(cNormal);
    TDrawBuffer b;
    // Skip to the first line shown.
    int start = 0;
    for (int r = 0; r < delta.y && start <= length(); ++r) {
        const int end = lineEnd(start);
        // length() + 1 means that no line is left. length() itself is still a line, the empty one
        // after a final line end or in an empty text.
        start = end < length() ? end + breakAt(end) : length() + 1;
    }
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, size.x);
        if (start <= length()) {
            const int end = lineEnd(start);
            const int from = start + std::max(0, delta.x);
            // A line scrolled off to the left leaves its row blank; the test also keeps substr
            // from starting past the end of the buffer.
            if (from < end)
                b.moveStr(0,
                          std::string_view(buffer).substr(
                              static_cast<std::size_t>(from),
                              static_cast<std::size_t>(std::min(end - from, size.x))),
                          color);
            start = end < length() ? end + breakAt(end) : length() + 1;
        }
        writeLine(0, y, size.x, 1, b);
    }
}

// Puts the cursor where delta leaves it, without scrolling back to it. Scrolling by bar or wheel
// relies on this.
void TMemo::showDelta() {
    const TPoint cell = cursorCell();
    setCursor(cell.x - delta.x, cell.y - delta.y);
    drawView();
}

void TMemo::update() {
    curPos = std::clamp(curPos, 0, length());
    // An edit can also bring this about: deleting the letter in "\rX\n" joins the two bytes with
    // the cursor between them, and it moves back to 0.
    if (curPos > 0 && buffer.compare(static_cast<std::size_t>(curPos - 1), 2, "\r\n") == 0)
        --curPos; // never between the two bytes of a line end
    const TPoint cell = cursorCell();
    // Each test scrolls just far enough: with 5 rows and delta.y 0, a cursor on row 7 gives
    // delta.y 3, which puts it on the bottom row.
    if (cell.y < delta.y) delta.y = cell.y;
    if (cell.y >= delta.y + size.y) delta.y = cell.y - size.y + 1;
    if (cell.x < delta.x) delta.x = cell.x;
    if (cell.x >= delta.x + size.x) delta.x = cell.x - size.x + 1;
    delta.x = std::max(0, delta.x);
    delta.y = std::max(0, delta.y);
    int longest = 0;
    for (int start = 0;;) {
        const int end = lineEnd(start);
        longest = std::max(longest, end - start);
        if (end >= length()) break;
        start = end + breakAt(end);
    }
    const int lines = lineCount();
    // The extra column is for the cursor behind the longest line: 30 characters in 20 cells allow
    // an offset of 11. The present offset stays within the limits even when the text has become
    // shorter than that.
    if (hScrollBar != nullptr)
        hScrollBar->setParams(delta.x, 0, std::max(delta.x, longest + 1 - size.x),
                              std::max(1, size.x - 1), 1);
    if (vScrollBar != nullptr)
        vScrollBar->setParams(delta.y, 0, std::max(delta.y, lines - size.y),
                              std::max(1, size.y - 1), 1);
    showDelta();
}

void TMemo::setText(std::string s) {
    // A cut between carriage return and line feed leaves a lone carriage return, which still ends
    // a line.
    if (s.size() > bufSize) s.resize(bufSize);
    buffer = std::move(s);
    curPos = 0;
    delta = {};
    wantedColumn_ = 0;
    update();
}

// Changes only buffer and curPos; update is left to the caller. Enter needs two free bytes, so
// with one left a letter still fits but a new line does not.
void TMemo::insert(std::string_view s) {
    if (buffer.size() + s.size() > bufSize) return; // no room: refused whole
    buffer.insert(static_cast<std::size_t>(curPos), s);
    curPos += static_cast<int>(s.size());
}

void TMemo::moveVertically(int rows) {
    const TPoint cell = cursorCell();
    // The wanted column is used, not the present one: from column 8 through a line of 3 characters
    // the cursor goes to 3 and then back to 8. Above the first row it stays on row 0.
    curPos = positionOf(std::max(0, cell.y + rows), wantedColumn_);
}

// Returns whether the key belongs to the memo, even if it changed nothing, as with Left at the
// start. handleEvent then calls update; other control characters, such as Tab and Esc, return
// false and stay for other views.
bool TMemo::handleKey(const TEvent& event) {
    const uchar c = event.keyDown.charCode();
    bool vertical = false;
    switch (event.keyDown.keyCode) {
    case kbLeft:
        // At the start of the text this gives -1, which the clamp after the switch turns back to
        // 0.
        curPos -= std::max(1, breakBefore(curPos));
        break;
    case kbRight:
        if (curPos < length()) curPos += std::max(1, breakAt(curPos));
        break;
    case kbUp:
        moveVertically(-1);
        vertical = true;
        break;
    case kbDown:
        moveVertically(1);
        vertical = true;
        break;
    case kbPgUp:
        moveVertically(-std::max(1, size.y - 1));
        vertical = true;
        break;
    case kbPgDn:
        moveVertically(std::max(1, size.y - 1));
        vertical = true;
        break;
    case kbHome:
        curPos = lineStart(curPos);
        break;
    case kbEnd:
        curPos = lineEnd(curPos);
        break;
    case kbCtrlHome:
    case kbCtrlPgUp:
        curPos = 0;
        break;
    case kbCtrlEnd:
    case kbCtrlPgDn:
        curPos = length();
        break;
    case kbDel:
        if (curPos < length())
            buffer.erase(static_cast<std::size_t>(curPos),
                         static_cast<std::size_t>(std::max(1, breakAt(curPos))));
        break;
    default:
        if (c == '\b') {
            // At the start of the text n is 0 and nothing is erased; after a carriage return and
            // line feed it is 2.
            const int n = curPos > 0 ? std::max(1, breakBefore(curPos)) : 0;
            buffer.erase(static_cast<std::size_t>(curPos - n), static_cast<std::size_t>(n));
            curPos -= n;
        } else if (c == '\r') {
            insert("\r\n");
        } else if (c >= ' ') {
            const char ch = static_cast<char>(c);
            insert(std::string_view(&ch, 1));
        } else {
            return false;
        }
    }
    curPos = std::clamp(curPos, 0, length());
    // Any key but the vertical moves sets a new wanted column; those must keep it, or a short line
    // would shorten it for good.
    if (!vertical) wantedColumn_ = curPos - lineStart(curPos);
    return true;
}

void TMemo::handleEvent(TEvent& event) {
    TView::handleEvent(event); // a click focuses the memo first
    switch (event.what) {
    case evMouseDown:
        // The first pass handles the press and the later ones the drag. Adding delta turns the
        // cell in the view into one of the text, and update scrolls when the drag passes an edge.
        do {
            const TPoint local = makeLocal(event.mouse.where);
            curPos = positionOf(std::max(0, delta.y + local.y), delta.x + local.x);
            wantedColumn_ = curPos - lineStart(curPos);
            update();
        } while (mouseEvent(event, evMouseMove));
        clearEvent(event);
        break;
    case evMouseWheel: {
        const int step = (event.mouse.wheel & mwUp) != 0 ? -wheelRows : wheelRows;
        // With a bar the new offset comes back through its change broadcast below. Without one the
        // offset is limited here: 12 lines in 5 rows allow at most 7.
        if (vScrollBar != nullptr) {
            vScrollBar->setValue(vScrollBar->value + step);
        } else {
            delta.y = std::clamp(delta.y + step, 0, std::max(0, lineCount() - size.y));
            showDelta();
        }
        clearEvent(event);
        break;
    }
    case evKeyDown:
        if (handleKey(event)) {
            update();
            clearEvent(event);
        }
        break;
    case evBroadcast:
        if (event.message.command == cmScrollBarChanged && event.message.infoPtr != nullptr &&
            (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
            if (hScrollBar != nullptr) delta.x = hScrollBar->value;
            if (vScrollBar != nullptr) delta.y = vScrollBar->value;
            showDelta();
        }
        break;
    default:
        break;
    }
}

void TMemo::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & (sfFocused | sfActive)) != 0) drawView();
}

ushort TMemo::dataSize() {
    // The constructor limits bufSize to 65533, so the sum is at most 65535 and fits the return
    // type.
    return static_cast<ushort>(2 + bufSize);
}

void TMemo::getData(void* rec) {
    auto* out = static_cast<unsigned char*>(rec);
    // buffer can be changed from outside, so its length is limited again before it is copied.
    const std::size_t n = std::min(buffer.size(), static_cast<std::size_t>(bufSize));
    // Written byte by byte, so the order does not depend on the machine: 300 becomes 44, 1. The
    // whole record is filled, with zeros after the text, so no old bytes remain in it.
    out[0] = static_cast<unsigned char>(n & 0xFF);
    out[1] = static_cast<unsigned char>(n >> 8);
    std::memset(out + 2, 0, bufSize);
    std::memcpy(out + 2, buffer.data(), n);
}

void TMemo::setData(const void* rec) {
    const auto* in = static_cast<const unsigned char*>(rec);
    // A length above bufSize is cut, so nothing is read beyond the 2 + bufSize bytes of the
    // record. setText then puts the cursor at the start.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(in[0] | in[1] << 8), bufSize);
    setText(std::string(reinterpret_cast<const char*>(in + 2), n));
}
