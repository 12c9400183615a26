/*
 * Shows a list of items in columns filled from top to bottom and lets keys and the mouse move
 * among them and press them. The base class does the layout, drawing and event handling, while the
 * derived classes decide through mark, press and movedTo what the shared value means. sel is the
 * item the cursor stands on and is separate from value, which getData and setData exchange with a
 * record. Key events pass through handleKey to moveSel and press; a mouse click finds its item
 * with findSel.
 */
#include "tv/cluster.h"

#include <algorithm>
#include <cstring>

#include "tv/hot_key_event.h"
#include "tv/keys.h"

namespace {

// One-based positions in the bytes of getPalette, so the two must change together.
enum : uchar { cNormal = 1, cSelected = 2, cShortcut = 3, cSelectedShortcut = 4, cDisabled = 5 };
constexpr int iconWidth = 5; // " [ ] " before an item's text
constexpr int valueBits = 16;

} // namespace

TCluster::TCluster(const TRect& bounds, std::vector<std::string> aStrings)
    : TView(bounds), strings(std::move(aStrings)) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    // Column 2 is the middle of the icon, between its brackets, where the mark is drawn.
    setCursor(2, 0);
    showCursor();
}

TPalette TCluster::getPalette() const {
    // The hot key of the selected item keeps the selected colour.
    static const char bytes[] = {16, 17, 18, 17, 31};
    return TPalette(bytes, sizeof bytes);
}

// Adds up the widths of the full columns before the item's own, each as wide as its longest title
// plus the icon and one blank. With 3 rows and titles of 4, 6 and 5 cells in the first column,
// item 4 starts at 6 + 5 + 1 = 12.
int TCluster::column(int item) const {
    const int r = rows();
    int x = 0;
    for (int first = 0; first + r <= item; first += r) {
        int width = 0;
        for (int i = first; i < first + r && i < count(); ++i)
            width = std::max(width, cstrlen(strings[static_cast<std::size_t>(i)]) + iconWidth + 1);
        x += width;
    }
    return x;
}

int TCluster::findSel(TPoint local) const {
    if (!getExtent().contains(local)) return -1;
    const int r = rows();
    for (int first = 0; first < count(); first += r) {
        // The last column reaches to the right edge of the view.
        const int next = first + r < count() ? column(first + r) : size.x;
        if (local.x >= column(first) && local.x < next) {
            const int item = first + local.y;
            // The last column may be short: with 5 items in 3 rows, its bottom cell would be item
            // 5 and so counts as no item.
            return item < count() ? item : -1;
        }
    }
    return -1;
}

void TCluster::drawBox(const char* icon, char marker) {
    const TAttrPair normal = getColor(cShortcut << 8 | cNormal);
    const TAttrPair selected = getColor(cSelectedShortcut << 8 | cSelected);
    const TAttrPair disabled = getColor(cDisabled << 8 | cDisabled);
    const int r = rows();
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', static_cast<uchar>(normal & 0xFF), size.x);
        // Items on one screen row lie r apart, one in each column.
        for (int item = y; item < count(); item += r) {
            const int x = column(item);
            if (x >= size.x) break;
            TAttrPair color = normal;
            // Disabled is tested first, so a disabled item looks so even under the cursor.
            if (getState(sfDisabled) || !buttonState(item))
                color = disabled;
            else if (item == sel && getState(sfFocused))
                color = selected;
            const int end = item + r < count() ? column(item + r) : size.x;
            b.moveChar(x, ' ', static_cast<uchar>(color & 0xFF), std::min(end, size.x) - x);
            b.moveStr(x, icon, static_cast<uchar>(color & 0xFF));
            if (mark(item)) b.putChar(x + 2, marker);
            b.moveCStr(x + iconWidth, strings[static_cast<std::size_t>(item)], color);
        }
        writeLine(0, y, size.x, 1, b);
    }
}

void TCluster::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & (sfSelected | sfFocused | sfDisabled)) != 0) drawView();
}

void TCluster::movedTo(int) {}

bool TCluster::buttonState(int item) const {
    // The range test also keeps the shift below 32; items beyond the mask count as enabled.
    return item < 0 || item >= 32 || (enableMask & (1u << item)) != 0;
}

void TCluster::moveSel(int item) {
    if (item < 0 || item >= count()) return;
    sel = item;
    // Runs before the redraw in placeCursor, so that radio buttons already show the new choice.
    movedTo(sel);
    placeCursor();
}

void TCluster::placeCursor() {
    if (sel >= 0 && sel < count()) setCursor(column(sel) + 2, sel % rows());
    drawView();
}

// Returns true when the key was used, and handleEvent then clears the event; false leaves it for
// others.
bool TCluster::handleKey(TEvent& event) {
    const int n = count();
    // An empty cluster must leave here, as the moves below divide by n.
    if (n == 0) return false;
    const int r = rows();
    if (getState(sfFocused)) {
        switch (event.keyDown.keyCode) {
        case kbUp:
            // Adding n first keeps the remainder from going negative when sel is 0.
            moveSel((sel + n - 1) % n);
            return true;
        case kbDown:
            moveSel((sel + 1) % n);
            return true;
        case kbRight:
            if (n <= r) return false;
            // Past the end it wraps to the same row of the first column: with 5 items in 3 rows, 4
            // goes to 1, while 2 stays put.
            moveSel(sel + r < n ? sel + r : sel % r);
            return true;
        case kbLeft: {
            if (n <= r) return false;
            int to = sel - r;
            if (to < 0) { // wrap to the same row of the last column that has it
                to = sel;
                while (to + r < n)
                    to += r;
            }
            moveSel(to);
            return true;
        }
        default:
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (isHotKeyEvent(*this, event, hotKey(strings[static_cast<std::size_t>(i)].c_str()),
                          true)) {
            // The key counts as used even if the item is disabled or the focus can't be taken;
            // then nothing changes.
            if (buttonState(i) && focus()) {
                moveSel(i);
                press(i);
                drawView();
            }
            return true;
        }
    }
    if (getState(sfFocused) && event.keyDown.charCode() == ' ') {
        if (buttonState(sel)) press(sel);
        drawView();
        return true;
    }
    return false;
}

void TCluster::handleEvent(TEvent& event) {
    TView::handleEvent(event); // a click focuses the cluster first
    if (getState(sfDisabled)) return;
    if (event.what == evMouseDown) {
        const int item = findSel(makeLocal(event.mouse.where));
        if (item >= 0) { // the item is chosen only when the button is let go
            // Set directly and not through moveSel, whose movedTo would make a radio button choose
            // at once.
            sel = item;
            placeCursor();
        }
        // The empty loop waits for the release, which event holds afterwards.
        while (mouseEvent(event, evMouseMove)) {
        }
        // Pressed where the button is let go, if that is still the item.
        if (item >= 0 && buttonState(item) && findSel(makeLocal(event.mouse.where)) == item) {
            press(item);
            drawView();
        }
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        if (handleKey(event)) clearEvent(event);
    }
}

ushort TCluster::dataSize() {
    return sizeof(ushort);
}

void TCluster::getData(void* rec) {
    // Copying bytes makes no demand on the alignment of rec.
    std::memcpy(rec, &value, sizeof value);
}

void TCluster::setData(const void* rec) {
    std::memcpy(&value, rec, sizeof value);
    drawView();
}

// Check boxes: bit i of the value marks item i (items from 16 on show no mark).

void TCheckBoxes::draw() {
    drawBox(" [ ] ", 'X');
}

bool TCheckBoxes::mark(int item) {
    return item >= 0 && item < valueBits && (value & (1u << item)) != 0;
}

void TCheckBoxes::press(int item) {
    // Exclusive or flips just this item's bit: with value 5, pressing item 2 leaves 1. Items
    // without a bit change nothing.
    if (item >= 0 && item < valueBits) value = static_cast<ushort>(value ^ (1u << item));
}

// Radio buttons: the value is the index of the chosen item; moving chooses.

void TRadioButtons::draw() {
    drawBox(" ( ) ", '\x07');
}

bool TRadioButtons::mark(int item) {
    return item == value;
}

void TRadioButtons::press(int item) {
    if (item >= 0) value = static_cast<ushort>(item);
}

void TRadioButtons::movedTo(int item) {
    // Makes moveSel choose the item too; the press that follows a hot key just stores the same
    // index again.
    press(item);
}

void TRadioButtons::setData(const void* rec) {
    TCluster::setData(rec);
    // The cursor follows the loaded choice; a value beyond the items is kept but marks none and
    // leaves sel alone.
    if (value < strings.size()) {
        sel = value;
        placeCursor();
    }
}
