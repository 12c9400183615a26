/*
 * Shows a numbered run of items in columns, filled downwards and then to the right, and moves one
 * focused item through it. Keys, mouse, wheel and the vertical bar end in an item number for
 * focusItem, mostly by way of focusItemNum, which clamps it; focusItem then scrolls, places the
 * cursor, sets the bar and redraws. The texts are not kept here: draw asks getText for the visible
 * rows each time. setRange has to announce the item count first, since with a range of 0
 * focusItemNum and the mouse do nothing. TListBox takes its texts from a collection and sets the
 * range in newList.
 */
#include "tv/list_viewer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tv/group.h"
#include "tv/keys.h"
#include "tv/scroll_bar.h"

namespace {

// Indexes into the five entries of getPalette, counted from 1; an index added here needs an entry
// there.
enum : uchar { cActive = 1, cInactive = 2, cFocused = 3, cSelected = 4, cDivider = 5 };
constexpr char divider = '\xB3';
constexpr int wheelRows = 3;

} // namespace

// At least one column is kept, because columnWidth divides by numCols. The bar steps depend on the
// view's size, so they are set after the base class has taken the bounds.
TListViewer::TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar),
      numCols(std::max<ushort>(1, aNumCols)) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
    setBarSteps();
}

TPalette TListViewer::getPalette() const {
    static const char bytes[] = {26, 26, 27, 28, 29};
    return TPalette(bytes, sizeof bytes);
}

int TListViewer::columnWidth() const {
    // Never below 1, even with more columns than cells, because itemAt divides by it.
    return std::max(1, size.x / numCols);
}

// With one column a page step is one row short of the height, so a row stays in sight; with more,
// an arrow step is a whole column. For 10 rows this gives page 9 and arrow 1, or with 3 columns
// page 30 and arrow 10.
void TListViewer::setBarSteps() {
    if (vScrollBar != nullptr) {
        if (numCols == 1)
            vScrollBar->setStep(std::max(1, size.y - 1), 1);
        else
            vScrollBar->setStep(pageSize(), size.y);
    }
    if (hScrollBar != nullptr) hScrollBar->setStep(columnWidth(), 1);
}

std::string TListViewer::getText(ccIndex, int) {
    return {};
}

bool TListViewer::isSelected(ccIndex item) {
    // By default the focused item is also the selected one, which is why draw still marks it, in
    // the selected colour, while the list is not active.
    return item == focused;
}

void TListViewer::draw() {
    const bool active = getState(sfSelected) && getState(sfActive);
    const uchar normal = mapColor(active ? cActive : cInactive);
    const uchar focusedColor = mapColor(cFocused);
    const uchar selectedColor = mapColor(cSelected);
    const int width = columnWidth();
    const int indent = hScrollBar != nullptr ? std::max(0, hScrollBar->value) : 0;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', normal, size.x);
        for (int col = 0; col < numCols; ++col) {
            // Items run down a column before going on to the next: with 5 rows and topItem 10, row
            // 2 of column 1 shows item 17.
            const ccIndex item = col * size.y + y + topItem;
            const int x = col * width;
            // The last column runs to the view's edge; others end with a divider.
            const int textEnd = col + 1 < numCols ? x + width - 1 : size.x;
            uchar color = normal;
            if (item < range && item == focused && active)
                color = focusedColor;
            else if (item < range && isSelected(item))
                color = selectedColor;
            b.moveChar(x, ' ', color, textEnd - x);
            if (item < range) {
                const int room = textEnd - x - 1;
                if (room > 0) {
                    // The first indent characters are scrolled off to the left, so they are asked
                    // for as well and then cut: indent 4 and room 10 ask for 14 and show the last
                    // 10. The size test below keeps substr from starting past the end of a short
                    // text.
                    const std::string text = getText(item, indent + room);
                    if (static_cast<int>(text.size()) > indent)
                        b.moveStr(x + 1,
                                  std::string_view(text).substr(static_cast<std::size_t>(indent),
                                                                static_cast<std::size_t>(room)),
                                  color);
                }
            } else if (item == 0) {
                // Item 0 lies outside the range only when the range is 0, so this appears once, in
                // the first row of an empty list.
                b.moveStr(x + 1, "<empty>", normal);
            }
            if (col + 1 < numCols) b.moveChar(x + width - 1, divider, mapColor(cDivider), 1);
        }
        writeLine(0, y, size.x, 1, b);
    }
}

// Scrolls as little as needed with one column. With more, topItem is set to the start of a column:
// 5 rows, 2 columns and item 12 give 12 - 2 - 5 = 5, so items 5 to 14 show and 12 is in the last
// column. It does not check item against the range; callers with an unchecked number use
// focusItemNum.
void TListViewer::focusItem(ccIndex item) {
    focused = item;
    const int rows = std::max(1, size.y);
    if (item < topItem)
        topItem = numCols == 1 ? item : item - item % rows;
    else if (item >= topItem + rows * numCols)
        topItem = numCols == 1 ? item - rows + 1 : item - item % rows - rows * (numCols - 1);
    topItem = std::max(0, topItem);
    setCursor((item - topItem) / rows * columnWidth() + 1, (item - topItem) % rows);
    // focused is already set here, so a change broadcast carrying this value finds nothing to do
    // in handleEvent.
    if (vScrollBar != nullptr) vScrollBar->setValue(item);
    drawView();
}

void TListViewer::focusItemNum(ccIndex item) {
    if (range <= 0) return;
    focusItem(std::clamp(item, 0, range - 1));
}

void TListViewer::setRange(ccIndex aRange) {
    range = std::max(0, aRange);
    // A focus or top row beyond the new range goes back to the first item, not to the last one.
    // Both are put right before the bar and focusItem use them.
    if (focused >= range) focused = 0;
    if (topItem >= range) topItem = 0;
    if (vScrollBar != nullptr)
        vScrollBar->setParams(focused, 0, std::max(0, range - 1), vScrollBar->pgStep,
                              vScrollBar->arStep);
    if (range > 0) focusItem(focused);
    drawView();
}

void TListViewer::selectItem(ccIndex) {
    // The item number is not sent; the receiver gets the list itself and can read focused from it.
    message(owner, evBroadcast, cmListItemSelected, this);
}

// The new size must be in place before the steps are worked out, and focusItem then scrolls the
// focused item back into sight if the list has shrunk.
void TListViewer::changeBounds(const TRect& bounds) {
    TView::changeBounds(bounds);
    setBarSteps();
    if (range > 0) focusItem(focused);
}

void TListViewer::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & sfVisible) != 0) {
        // The bars are views of their own, so hiding the list would otherwise leave them on the
        // screen.
        for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
            if (bar == nullptr) continue;
            if (enable)
                bar->show();
            else
                bar->hide();
        }
    }
    if ((aState & (sfSelected | sfActive | sfFocused | sfVisible)) != 0) drawView();
}

ccIndex TListViewer::itemAt(TPoint local) const {
    if (!getExtent().contains(local)) return -1;
    // The last column also takes the cells left over by the division: 20 cells in 3 columns give a
    // width of 6, and x = 19 would be column 3 without the limit. The result may lie past the last
    // item.
    const int col = std::min<int>(numCols - 1, local.x / columnWidth());
    return topItem + col * size.y + local.y;
}

void TListViewer::handleMouse(TEvent& event) {
    if (range <= 0) return;
    ccIndex item = itemAt(makeLocal(event.mouse.where));
    if (item >= 0) focusItemNum(item);
    if ((event.mouse.eventFlags & meDoubleClick) != 0) {
        // The unclamped number is tested, so a double click on the blank rows below the last item
        // focuses that item but does not select it.
        if (item >= 0 && item < range) selectItem(focused);
        return;
    }
    // Dragging moves the focus along, also past the top and bottom rows.
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
        const TPoint local = makeLocal(event.mouse.where);
        // Inside, the item under the pointer is taken. Above or below, the focus moves one item
        // per event, and evMouseAuto keeps it moving while the pointer is held still. Beside the
        // list nothing changes.
        if (getExtent().contains(local))
            item = itemAt(local);
        else if (local.y < 0)
            item = focused - 1;
        else if (local.y >= size.y)
            item = focused + 1;
        else
            continue;
        focusItemNum(item);
    }
}

// Starts after the focused item, wraps round and tries the focused item last: with focus 3 of 5
// the order is 4, 0, 1, 2, 3. Repeating a letter thus walks through all its matches. Without a
// match the focus stays.
void TListViewer::searchFor(uchar c) {
    const int up = std::toupper(c);
    for (ccIndex step = 1; step <= range; ++step) {
        const ccIndex item = (focused + step) % range;
        const std::string text = getText(item, 255);
        const std::size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos && std::toupper(static_cast<uchar>(text[first])) == up) {
            focusItem(item);
            return;
        }
    }
}

// Returns whether the key was used, which makes handleEvent clear it. A move that is stopped at
// either end still counts as used. Left and Right are passed on with one column, as are control
// characters such as Enter and Tab.
bool TListViewer::handleKey(const TEvent& event) {
    const uchar c = event.keyDown.charCode();
    ccIndex to = focused;
    switch (event.keyDown.keyCode) {
    case kbUp:
        to = focused - 1;
        break;
    case kbDown:
        to = focused + 1;
        break;
    case kbRight:
        if (numCols == 1) return false;
        to = focused + size.y;
        break;
    case kbLeft:
        if (numCols == 1) return false;
        to = focused - size.y;
        break;
    case kbPgDn:
        to = focused + pageSize();
        break;
    case kbPgUp:
        to = focused - pageSize();
        break;
    case kbHome:
    case kbCtrlPgUp:
    case kbCtrlHome:
        to = 0;
        break;
    case kbEnd:
    case kbCtrlPgDn:
    case kbCtrlEnd:
        to = range - 1;
        break;
    default:
        if (c == ' ') {
            if (focused < range) selectItem(focused);
            return true;
        }
        if (c > ' ') {
            searchFor(c);
            return true;
        }
        return false;
    }
    focusItemNum(to);
    return true;
}

void TListViewer::handleEvent(TEvent& event) {
    TView::handleEvent(event); // a click focuses the list first
    switch (event.what) {
    case evMouseDown:
        handleMouse(event);
        clearEvent(event);
        break;
    case evMouseWheel: {
        const int delta = (event.mouse.wheel & mwUp) != 0 ? -wheelRows : wheelRows;
        // The wheel moves the focus, and the view scrolls only when the focus leaves it.
        focusItemNum(focused + delta);
        clearEvent(event);
        break;
    }
    case evKeyDown:
        if (handleKey(event)) clearEvent(event);
        break;
    case evBroadcast:
        if ((options & ofSelectable) == 0) break;
        // The null test matters because a list without bars holds null pointers, which would equal
        // the empty infoPtr of a broadcast.
        if (event.message.command == cmScrollBarClicked &&
            (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar) &&
            event.message.infoPtr != nullptr) {
            focus();
        } else if (event.message.command == cmScrollBarChanged &&
                   event.message.infoPtr != nullptr) {
            // The vertical bar counts items, not rows scrolled, so its value is the item to focus.
            // The horizontal bar's value is read by draw itself.
            if (event.message.infoPtr == vScrollBar && vScrollBar->value != focused)
                focusItemNum(vScrollBar->value);
            else if (event.message.infoPtr == hScrollBar)
                drawView();
        }
        break;
    default:
        break;
    }
}

// TListBox: the strings of a collection it does not own.

TListBox::TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
    setRange(0);
}

std::string TListBox::getText(ccIndex item, int maxLen) {
    // The collection may have shrunk since newList, so the item is checked against its present
    // count and not against range.
    if (items == nullptr || item < 0 || item >= items->getCount() || maxLen <= 0) return {};
    return std::string(items->at(item).substr(0, static_cast<std::size_t>(maxLen)));
}

void TListBox::newList(TCollection* aList) {
    items = aList;
    // Cleared before setRange, which would otherwise keep the old position whenever it fits the
    // new list.
    focused = topItem = 0;
    setRange(aList != nullptr ? aList->getCount() : 0);
    if (range > 0) focusItem(0);
    drawView();
}

ushort TListBox::dataSize() {
    return sizeof(TListBoxRec);
}

void TListBox::getData(void* rec) {
    TListBoxRec r;
    r.items = items;
    r.selection = static_cast<ushort>(std::max(0, focused));
    // Copied as bytes, so rec need not be aligned for a TListBoxRec.
    std::memcpy(rec, &r, sizeof r);
}

void TListBox::setData(const void* rec) {
    TListBoxRec r;
    std::memcpy(&r, rec, sizeof r);
    // newList puts the focus on the first item, so the stored selection has to be applied after
    // it; focusItemNum clamps it to the new list.
    newList(r.items);
    focusItemNum(r.selection);
}
