/*
 * Keeps the visible offset delta in step with two optional scroll bars, which hold the position
 * and clamp it. Scrolling sets a bar's value; the bar's broadcast comes back to handleEvent, and
 * scrollDraw copies the values into delta and redraws. setLimit derives the bars' ranges and page
 * steps from the area and view sizes.
 */
#include "tv/scroller.h"

#include <algorithm>

#include "tv/scroll_bar.h"
#include "tv/streams.h"

namespace {

constexpr int wheelRows = 3;

void showBar(TScrollBar* bar, bool visible) {
    if (bar == nullptr) return;
    if (visible)
        bar->show();
    else
        bar->hide();
}

} // namespace

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
    options |= ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
}

TPalette TScroller::getPalette() const {
    static const char bytes[] = {6, 7};
    return TPalette(bytes, sizeof bytes);
}

void TScroller::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // The null test matters because a missing bar is null too and would match a broadcast without
    // an infoPtr.
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr != nullptr &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        scrollDraw();
    } else if (event.what == evMouseWheel && vScrollBar != nullptr) {
        const int step = wheelRows * vScrollBar->arStep;
        vScrollBar->setValue(vScrollBar->value + ((event.mouse.wheel & mwUp) != 0 ? -step : step));
        clearEvent(event);
    }
}

void TScroller::scrollDraw() {
    const TPoint d{hScrollBar != nullptr ? hScrollBar->value : 0,
                   vScrollBar != nullptr ? vScrollBar->value : 0};
    if (d != delta) {
        // The cursor moves against the scroll to stay on the same spot of the area: with delta.y
        // going from 10 to 13, row 5 becomes row 2. This needs the old delta, so delta is set
        // afterwards.
        setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
        delta = d;
        drawView();
    }
}

void TScroller::scrollTo(int x, int y) {
    if (hScrollBar != nullptr) hScrollBar->setValue(x);
    if (vScrollBar != nullptr) vScrollBar->setValue(y);
    scrollDraw();
}

// For 100 rows in a view of 25, the vertical bar runs 0 .. 75 with a page step of 24, which keeps
// one old row in sight. An area smaller than the view gives a negative maximum, which setParams
// raises to 0.
void TScroller::setLimit(int x, int y) {
    limit = {x, y};
    if (hScrollBar != nullptr)
        hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar != nullptr)
        vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    scrollDraw();
    // scrollDraw redraws only when delta moved, but a new limit can change the picture without
    // that.
    drawView();
}

void TScroller::changeBounds(const TRect& bounds) {
    TView::changeBounds(bounds);
    setLimit(limit.x, limit.y); // the page sizes follow the new size
}

void TScroller::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    // The bars belong to the scroller: shown while its window is the active one.
    if ((aState & (sfActive | sfSelected)) != 0) {
        // Asks for both states, as a call may change just one of them; TView::setState must have
        // run first.
        const bool visible = getState(sfActive) && getState(sfSelected);
        showBar(hScrollBar, visible);
        showBar(vScrollBar, visible);
    }
}

void TScroller::write(opstream& os) const {
    TView::write(os);
    os.writeWord(static_cast<ushort>(delta.x));
    os.writeWord(static_cast<ushort>(delta.y));
    os.writeWord(static_cast<ushort>(limit.x));
    os.writeWord(static_cast<ushort>(limit.y));
}

// Takes the words in the order write puts them. Each is read as signed 16 bits, so 0xFFFF becomes
// -1 and then 0.
void TScroller::read(ipstream& is) {
    TView::read(is);
    // A damaged stream gives no negative offsets or sizes.
    auto word = [&is] { return std::max(0, static_cast<int>(static_cast<short>(is.readWord()))); };
    delta.x = word();
    delta.y = word();
    limit.x = word();
    limit.y = word();
}
