/*
 * Draws a window's border, title, number and icons, and turns mouse presses on them into actions.
 * The owner is looked up as a TWindow at each use, and its flags decide both which icons appear
 * and which presses count. Closing and zooming are queued as commands carrying the window, while
 * moving and resizing run a local mouse loop until the button is released. The icon column helpers
 * serve drawing and hit testing alike, so the two must change together.
 */
#include "tv/frame.h"

#include <algorithm>

#include "tv/window.h"

namespace {

// Frame colour indexes (of the frame's own palette).
enum : uchar {
    cPassiveFrame = 1,
    cPassiveTitle = 2,
    cActiveFrame = 3,
    cActiveTitle = 4,
    cIcons = 5
};

struct Lines {
    char topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};
constexpr Lines kDouble{'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'};
constexpr Lines kSingle{'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'};

// Columns of the icons in the top line.
constexpr int kCloseBoxX = 2;
constexpr int kIconWidth = 3;
// At width 80 the box covers columns 75 to 77, leaving one line cell before the corner at 79.
int zoomBoxX(int width) {
    return width - 5;
}

bool within(int x, int from) {
    return x >= from && x < from + kIconWidth;
}

} // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
}

TPalette TFrame::getPalette() const {
    // In enum order: passive frame and title share entry 1, active frame and title entry 2, and
    // the icons take 3.
    static const char entries[] = {1, 1, 2, 2, 3};
    return TPalette(entries, sizeof entries);
}

void TFrame::draw() {
    // Null when the owner is not a TWindow; the frame is then drawn without title, number or
    // icons.
    const auto* window = dynamic_cast<const TWindow*>(owner);
    const bool active = getState(sfActive);
    const bool dragging = getState(sfDragging);
    const Lines& l = active && !dragging ? kDouble : kSingle;
    const uchar frameAttr = mapColor(active ? cActiveFrame : cPassiveFrame);
    const uchar titleAttr = mapColor(active ? cActiveTitle : cPassiveTitle);
    const uchar iconAttr = mapColor(cIcons);
    const int w = size.x;
    if (w <= 0 || size.y <= 0) return;

    TDrawBuffer b;
    // Top line: corners, title, close box, zoom box, window number.
    b.moveChar(0, l.top, frameAttr, w);
    b.putChar(0, l.topLeft);
    b.putChar(w - 1, l.topRight);
    const uchar flags = window != nullptr ? window->flags : 0;
    // The least widths keep the icons off the corners and each other: at 6 the close box fills
    // columns 2 to 4 beside the corner at 5, and at 12 the zoom box starts at 7.
    const bool showClose = active && (flags & wfClose) != 0 && w >= kCloseBoxX + kIconWidth + 1;
    const bool showZoom = active && (flags & wfZoom) != 0 && w >= 2 * kIconWidth + 6;
    if (showClose) {
        b.moveStr(kCloseBoxX, "[\xFE]", frameAttr);
        b.putAttribute(kCloseBoxX + 1, iconAttr);
    }
    if (showZoom) {
        TPoint min, max;
        const_cast<TWindow*>(window)->sizeLimits(min, max);
        b.moveStr(zoomBoxX(w), window->size == max ? "[\x12]" : "[\x18]", frameAttr);
        b.putAttribute(zoomBoxX(w) + 1, iconAttr);
    }
    if (window != nullptr) {
        // The title is centred between the icons and cut to fit.
        const int left = showClose ? kCloseBoxX + kIconWidth + 1 : 2;
        // right is exclusive. At width 40 with both icons, number 3 and title "Edit", left is 6
        // and right 34; the digit goes to column 33 and right becomes 32. The padded title is 6
        // long and starts at (40 - 6) / 2 = 17.
        int right = showZoom ? zoomBoxX(w) - 1 : w - 2;
        // Numbers 1 to 9 are the ones the Alt-digit keys can select.
        if (window->number >= 1 && window->number <= 9 && right - 1 > left) {
            const int x = right - 1;
            b.putChar(x, static_cast<char>('0' + window->number));
            right = x - 1;
        }
        std::string title = window->getTitle(static_cast<short>(std::max(right - left - 2, 0)));
        if (right - left >= 3 && !title.empty()) {
            // Cutting to the room less two blanks also keeps the clamp's lower bound from passing
            // its upper one.
            if (static_cast<int>(title.size()) > right - left - 2)
                title.resize(static_cast<std::size_t>(right - left - 2));
            const std::string shown = " " + title + " ";
            const int len = static_cast<int>(shown.size());
            b.moveStr(std::clamp((w - len) / 2, left, right - len), shown, titleAttr);
        }
    }
    writeLine(0, 0, w, 1, b);

    // Sides, with the window's interior blank.
    if (size.y > 2) {
        // Refills the whole row, since b still holds the title and icons.
        b.moveChar(0, ' ', frameAttr, w);
        b.putChar(0, l.side);
        b.putChar(w - 1, l.side);
        writeLine(0, 1, w, size.y - 2, b);
    }
    // Bottom line.
    if (size.y > 1) {
        b.moveChar(0, l.bottom, frameAttr, w);
        b.putChar(0, l.bottomLeft);
        b.putChar(w - 1, l.bottomRight);
        writeLine(0, size.y - 1, w, 1, b);
    }
}

void TFrame::setState(ushort aState, bool enable) {
    // These two bits choose the line style and colours, so a change of either needs a redraw.
    TView::setState(aState, enable);
    if ((aState & (sfActive | sfDragging)) != 0) drawView();
}

namespace {

// Follows the mouse until the button is released; answers whether it was
// released inside the icon at column `from` of the top line.
bool releasedOn(TFrame& frame, int from) {
    TEvent e;
    while (frame.mouseEvent(e, evMouseMove)) {
    }
    // e still holds the last event of the loop, so this is where the mouse ended up.
    const TPoint m = frame.makeLocal(e.mouse.where);
    return m.y == 0 && within(m.x, from);
}

// Moves (or, from the lower right corner, resizes) the window with the mouse.
void dragWindow(TFrame& frame, TWindow& window, TPoint pressedAt, bool grow) {
    if (window.owner == nullptr) return;
    const TPoint ownerSize = window.owner->size;
    const TRect start = window.getBounds();
    window.setState(sfDragging, true);
    TEvent e;
    bool moving = true;
    while (moving) {
        // The body runs once more after the loop's last event, so the final position counts too.
        moving = frame.mouseEvent(e, evMouseMove);
        // Measured from the press and applied to the starting bounds, so clamped steps do not add
        // up to drift.
        const TPoint d = e.mouse.where - pressedAt;
        TRect r = start;
        if (grow) {
            r.b += d;
        } else {
            r.move(d.x, d.y);
            // The title line stays reachable.
            const int x = std::clamp(r.a.x, 2 - r.width(), std::max(ownerSize.x - 2, 0));
            // For a window 20 wide in an owner 80 wide, x stays within -18 to 78, keeping two
            // columns in view; y stays on the owner's rows.
            const int y = std::clamp(r.a.y, 0, std::max(ownerSize.y - 1, 0));
            r.move(x - r.a.x, y - r.a.y);
        }
        window.locate(r);
    }
    window.setState(sfDragging, false);
}

} // namespace

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    auto* window = dynamic_cast<TWindow*>(owner);
    if (window == nullptr || event.what != evMouseDown) return;
    const TPoint m = makeLocal(event.mouse.where);
    // An inactive frame draws no icons, so presses at their columns fall through to moving; a
    // double click on the title line zooms even then.
    const bool active = getState(sfActive);
    if (m.y == 0) {
        if (active && (window->flags & wfClose) != 0 && within(m.x, kCloseBoxX)) {
            if (releasedOn(*this, kCloseBoxX)) {
                TEvent close = TEvent::command(cmClose, window);
                putEvent(close);
            }
            // Cleared even if the button was released elsewhere, which calls off the close.
            clearEvent(event);
        } else if ((window->flags & wfZoom) != 0 &&
                   ((active && within(m.x, zoomBoxX(size.x))) ||
                    (event.mouse.eventFlags & meDoubleClick) != 0)) {
            TEvent zoom = TEvent::command(cmZoom, window);
            putEvent(zoom);
            clearEvent(event);
        } else if ((window->flags & wfMove) != 0) {
            dragWindow(*this, *window, event.mouse.where, false);
            clearEvent(event);
        }
    } else if (active && (window->flags & wfGrow) != 0 && m.y == size.y - 1 && m.x >= size.x - 2) {
        // Only the last two columns of the bottom line start a resize.
        dragWindow(*this, *window, event.mouse.where, true);
        clearEvent(event);
    }
}
