/*
 * Draws a bar of two end arrows, page areas and a thumb, and turns presses, drags, wheel turns and
 * keys into a new value. Each of these inputs ends in setValue and so in setParams, which clamps,
 * stores, redraws and, when the value moved, broadcasts through scrollDraw. thumbPos and valueAt
 * convert between value and cell; partAt finds the part under the mouse, and scrollStep turns that
 * part into a signed step.
 */
#include "tv/scroll_bar.h"

#include <algorithm>

#include "tv/group.h"
#include "tv/keys.h"

namespace {

enum : uchar { cPage = 1, cArrows = 2, cThumb = 3 };
enum : int {
    sbLeftArrow = 0,
    sbRightArrow = 1,
    sbPageLeft = 2,
    sbPageRight = 3,
    sbUpArrow = 4,
    sbDownArrow = 5,
    sbPageUp = 6,
    sbPageDown = 7,
    sbIndicator = 8,
};
constexpr int wheelArrowSteps = 3;

struct BarChars {
    char back, forward, page, thumb;
};
constexpr BarChars verticalChars{'\x1E', '\x1F', '\xB1', '\xFE'};
constexpr BarChars horizontalChars{'\x11', '\x10', '\xB1', '\xFE'};

} // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    eventMask |= evMouseWheel;
    // A vertical bar keeps to the right edge of its owner and stretches downwards; a horizontal
    // one keeps to the bottom edge and stretches to the right.
    growMode =
        vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

TPalette TScrollBar::getPalette() const {
    static const char bytes[] = {4, 5, 5};
    return TPalette(bytes, sizeof bytes);
}

// The floor of 3 keeps length() - 3 from going negative and gives dragThumb a valid clamp range of
// at least 1 .. 1.
int TScrollBar::length() const {
    return std::max(3, vertical() ? size.y : size.x);
}

// Scales the value to the cells between the arrows, rounding to the nearest. With length 10 and
// range 0 .. 100, value 50 gives (50 * 7 + 50) / 100 + 1 = cell 5, and value 100 gives cell 8. An
// empty range answers 1 and avoids the division by zero.
int TScrollBar::thumbPos() const {
    const long range = static_cast<long>(maxVal) - minVal;
    if (range <= 0) return 1;
    const long cells = length() - 3;
    return static_cast<int>(((value - minVal) * cells + range / 2) / range) + 1;
}

// Reverses thumbPos only approximately, as many values can share a cell: with length 10 and range
// 0 .. 100, cell 5 gives (4 * 100 + 3) / 7 = 57. The end cells 1 and 8 give exactly 0 and 100.
int TScrollBar::valueAt(int cell) const {
    const long cells = length() - 3;
    if (cells <= 0) return minVal;
    const long range = static_cast<long>(maxVal) - minVal;
    return static_cast<int>(((cell - 1) * range + cells / 2) / cells + minVal);
}

void TScrollBar::draw() {
    const BarChars& c = vertical() ? verticalChars : horizontalChars;
    const int last = length() - 1;
    const int thumb = thumbPos();
    for (int i = 0; i <= last; ++i) {
        char ch = c.page;
        uchar color = cPage;
        if (i == 0 || i == last) {
            ch = i == 0 ? c.back : c.forward;
            // An empty range shows no thumb, and partAt uses the same condition, so nothing can be
            // dragged then.
            color = cArrows;
        } else if (i == thumb && maxVal > minVal) {
            ch = c.thumb;
            color = cThumb;
        }
        if (vertical())
            writeChar(0, i, ch, color, 1);
        else
            writeChar(i, 0, ch, color, 1);
    }
}

void TScrollBar::scrollDraw() {
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

// Reads the part number as bits: 2 selects the page step, 1 the forward direction. The vertical
// parts are the horizontal ones plus 4, which changes neither bit, so 5 gives +arStep and 6 gives
// -pgStep.
int TScrollBar::scrollStep(int part) {
    const int step = (part & 2) != 0 ? pgStep : arStep;
    return (part & 1) != 0 ? step : -step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // An inverted range collapses to aMin, since std::clamp needs its lower bound not above its
    // upper one.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    const bool moved = aValue != value;
    if (moved || aMin != minVal || aMax != maxVal) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
    }
    pgStep = aPgStep;
    arStep = aArStep;
    // Comes last, so that receivers of the broadcast find the new range and steps in place. A new
    // range that leaves the value alone redraws the bar but broadcasts nothing.
    if (moved) scrollDraw();
}

void TScrollBar::setRange(int aMin, int aMax) {
    setParams(value, aMin, aMax, pgStep, arStep);
}

void TScrollBar::setStep(int aPgStep, int aArStep) {
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) {
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}

int TScrollBar::partAt(TPoint local) const {
    if (!getExtent().contains(local)) return -1;
    const int cell = vertical() ? local.y : local.x;
    const int thumb = thumbPos();
    int part;
    if (cell == thumb && maxVal > minVal)
        part = sbIndicator;
    else if (cell < 1)
        part = sbLeftArrow;
    else if (cell < thumb)
        part = sbPageLeft;
    else if (cell < length() - 1)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // The thumb's number is the same for both directions and must not be shifted.
    if (part != sbIndicator && vertical()) part += sbUpArrow;
    return part;
}

// The value follows the thumb while it is dragged.
void TScrollBar::dragThumb(TEvent& event) {
    while (mouseEvent(event, evMouseMove)) {
        const TPoint local = makeLocal(event.mouse.where);
        // Dragging beyond either end holds the thumb at its first or last cell, and so the value
        // at its minimum or maximum.
        const int cell = std::clamp(vertical() ? local.y : local.x, 1, length() - 2);
        setValue(valueAt(cell));
    }
}

bool TScrollBar::handleKey(const TEvent& event) {
    if (!handleKeyboard && (options & ofPostProcess) == 0) return false;
    if (!getState(sfVisible)) return false;
    // A part of -1 means that the key jumps straight to target instead of making a step.
    int part = -1;
    int target = value;
    if (vertical()) {
        switch (event.keyDown.keyCode) {
        case kbUp:
            part = sbUpArrow;
            break;
        case kbDown:
            part = sbDownArrow;
            break;
        case kbPgUp:
            part = sbPageUp;
            break;
        case kbPgDn:
            part = sbPageDown;
            break;
        case kbHome:
        case kbCtrlPgUp:
        case kbCtrlHome:
            target = minVal;
            break;
        case kbEnd:
        case kbCtrlPgDn:
        case kbCtrlEnd:
            target = maxVal;
            break;
        default:
            return false;
        }
    } else {
        switch (event.keyDown.keyCode) {
        case kbLeft:
            part = sbLeftArrow;
            break;
        case kbRight:
            part = sbRightArrow;
            break;
        case kbCtrlLeft:
            part = sbPageLeft;
            break;
        case kbCtrlRight:
            part = sbPageRight;
            break;
        case kbHome:
            target = minVal;
            break;
        case kbEnd:
            target = maxVal;
            break;
        default:
            return false;
        }
    }
    message(owner, evBroadcast, cmScrollBarClicked, this);
    setValue(part >= 0 ? value + scrollStep(part) : target);
    // The key counts as taken even when the value already stood at its limit, so handleEvent
    // clears it.
    return true;
}

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown: {
        message(owner, evBroadcast, cmScrollBarClicked, this);
        const int part = partAt(makeLocal(event.mouse.where));
        if (part == sbIndicator) {
            dragThumb(event);
        } else if (part >= 0) {
            // One step per press, and more while the button is held (auto repeat).
            do {
                // Steps only while the mouse is over the part first pressed. Paging thus stops
                // once the thumb reaches or passes the pointer, as partAt then answers another
                // part, and it pauses while the pointer is elsewhere.
                if (partAt(makeLocal(event.mouse.where)) == part)
                    setValue(value + scrollStep(part));
            } while (mouseEvent(event, evMouseAuto));
        }
        clearEvent(event);
        break;
    }
    case evMouseWheel: {
        const int steps = wheelArrowSteps * arStep;
        setValue(value + ((event.mouse.wheel & mwUp) != 0 ? -steps : steps));
        clearEvent(event);
        break;
    }
    case evKeyDown:
        if (handleKey(event)) clearEvent(event);
        break;
    default:
        break;
    }
}
