#include "tv/window.h"

#include "tv/frame.h"
#include "tv/keys.h"

namespace {

// The smallest window a user can resize to.
constexpr TPoint kMinWindowSize{16, 6};

} // namespace

TWindow::TWindow(const TRect& bounds, std::string aTitle, short aNumber)
    : TGroup(bounds), number(aNumber), title(std::move(aTitle)) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    zoomRect = getBounds();
    // The frame goes first, so that everything else lies in front of it.
    frame = new TFrame(getExtent());
    insert(frame);
}

void TWindow::close() {
    if (!valid(cmClose)) return;
    if (getState(sfModal)) {
        // A modal window cannot be destroyed under its own event loop: it
        // ends the run as cancelled instead.
        TEvent cancel = TEvent::command(cmCancel);
        putEvent(cancel);
        return;
    }
    if (owner != nullptr) owner->destroy(this); // `this` is gone after this line
}

const std::string& TWindow::getTitle(short maxSize) const {
    (void)maxSize;
    return title;
}

void TWindow::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    switch (event.what) {
    case evCommand: {
        const ushort cmd = event.message.command;
        const bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
        if (cmd == cmClose && (flags & wfClose) != 0 && forMe) {
            clearEvent(event);
            close();
            return; // the window may be destroyed
        }
        if (cmd == cmZoom && (flags & wfZoom) != 0 && forMe) {
            zoom();
            clearEvent(event);
        }
        break;
    }
    case evKeyDown:
        if (event.keyDown.keyCode == kbTab || event.keyDown.keyCode == kbShiftTab) {
            focusNext(event.keyDown.keyCode == kbTab);
            clearEvent(event);
        }
        break;
    case evBroadcast:
        if (event.message.command == cmSelectWindowNum && (options & ofSelectable) != 0 &&
            number != wnNoNumber && event.message.infoLong() == number) {
            select();
            clearEvent(event);
        }
        break;
    default:
        break;
    }
}

void TWindow::setState(ushort aState, bool enable) {
    TGroup::setState(aState, enable);
    if ((aState & sfSelected) != 0) setState(sfActive, enable);
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TGroup::sizeLimits(min, max);
    if ((flags & wfGrow) != 0) min = kMinWindowSize;
}

TPalette TWindow::getPalette() const {
    // Each window palette maps its 8 entries onto the application's.
    static const char blue[] = {8, 9, 10, 11, 12, 13, 14, 15};
    static const char cyan[] = {16, 17, 18, 19, 20, 21, 22, 23};
    static const char gray[] = {24, 25, 26, 27, 28, 29, 30, 31};
    switch (palette) {
    case wpCyanWindow:
        return TPalette(cyan, sizeof cyan);
    case wpGrayWindow:
        return TPalette(gray, sizeof gray);
    default:
        return TPalette(blue, sizeof blue);
    }
}

void TWindow::zoom() {
    TPoint min, max;
    sizeLimits(min, max);
    if (size != max) {
        zoomRect = getBounds();
        locate({0, 0, max.x, max.y});
    } else {
        locate(zoomRect);
    }
}
