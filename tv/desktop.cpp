#include "tv/desktop.h"

#include <algorithm>

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
    TDrawBuffer b;
    b.moveChar(0, pattern, mapColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette TBackground::getPalette() const {
    static const char entries[] = {1};
    return TPalette(entries, sizeof entries);
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    // The desktop is the program's focused view, so that keys and commands
    // reach the windows on it.
    options |= ofSelectable;
    background = new TBackground(getExtent(), defaultBkgrnd);
    insert(background);
}

namespace {

// How far a view must move up to end on the last row of a group of the
// given height (no further than the top).
int riseToFit(const TView& v, int height) {
    const int overhang = v.origin.y + v.size.y - height;
    return overhang > 0 ? std::min(overhang, v.origin.y) : 0;
}

} // namespace

void TDeskTop::placeInserted(TView* p) {
    TGroup::placeInserted(p);
    p->origin.y -= riseToFit(*p, size.y);
}

void TDeskTop::changeBounds(const TRect& bounds) {
    TGroup::changeBounds(bounds);
    for (TView* v : subViews()) {
        const int rise = riseToFit(*v, size.y);
        if (rise == 0) continue;
        TRect r = v->getBounds();
        r.move(0, -rise);
        v->locate(r);
    }
}

void TDeskTop::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmNext:
        // The front window goes to the back; the one behind it comes forward.
        if (current != nullptr && (current->options & ofTopSelect) != 0) {
            TView* old = current;
            old->putInFrontOf(background);
            TView* front = nullptr;
            for (auto it = subViews().rbegin(); it != subViews().rend(); ++it) {
                if (((*it)->options & ofSelectable) != 0 && (*it)->getState(sfVisible)) {
                    front = *it;
                    break;
                }
            }
            if (front != nullptr && front != old) {
                setCurrent(front);
            }
        }
        clearEvent(event);
        break;
    case cmPrev:
        // The back-most window comes to the front.
        for (TView* v : subViews()) {
            if ((v->options & ofSelectable) != 0 && v->getState(sfVisible) && v != current) {
                v->select();
                break;
            }
        }
        clearEvent(event);
        break;
    default:
        break;
    }
}
