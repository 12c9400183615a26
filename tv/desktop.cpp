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

void TDeskTop::placeInserted(TView* p) {
    TGroup::placeInserted(p);
    const int overhang = p->origin.y + p->size.y - size.y;
    if (overhang > 0) p->origin.y = std::max(0, p->origin.y - overhang);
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
