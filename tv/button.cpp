#include "tv/button.h"

#include <algorithm>

#include "tv/group.h"
#include "tv/hot_key_event.h"
#include "tv/keys.h"

namespace {

// Palette entries of a button.
enum : uchar {
    cNormal = 1,
    cDefault = 2,
    cSelected = 3,
    cDisabled = 4,
    cShortcut = 5,
    cDefaultShortcut = 6,
    cSelectedShortcut = 7,
    cShadow = 8,
};

constexpr char shadowBelowRight = '\xDC'; // lower half block: the shadow starts half a row down
constexpr char shadowBelow = '\xDF';      // upper half block under the face

} // namespace

TButton::TButton(const TRect& bounds, std::string aTitle, ushort aCommand, uchar aFlags)
    : TView(bounds), title(std::move(aTitle)), command(aCommand), flags(aFlags),
      amDefault((aFlags & bfDefault) != 0) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette TButton::getPalette() const {
    // The hot key of the default button is black on its blue text, that of
    // the focused one in its own colour.
    static const char bytes[] = {10, 11, 12, 13, 14, 10, 12, 15};
    return TPalette(bytes, sizeof bytes);
}

bool TButton::isDisabled() const {
    return getState(sfDisabled) || !commandEnabled(command);
}

// The face takes all columns but the last and all rows but the last; the
// shadow lies one column to the right and one row below, drawn with half
// blocks so the button seems to float half a cell above the dialog.
void TButton::draw() {
    TAttrPair face;
    if (isDisabled())
        face = getColor(cDisabled << 8 | cDisabled);
    else if (getState(sfFocused))
        face = getColor(cSelectedShortcut << 8 | cSelected);
    else if (amDefault)
        face = getColor(cDefaultShortcut << 8 | cDefault);
    else
        face = getColor(cShortcut << 8 | cNormal);
    const uchar shadow = mapColor(cShadow);
    const uchar faceAttr = static_cast<uchar>(face & 0xFF);
    const int faceWidth = size.x - 1;
    const int faceRows = std::max(1, size.y - 1); // a one-row button has no shadow row
    const int titleRow = (faceRows - 1) / 2;
    const int shift = down_ ? 1 : 0;

    TDrawBuffer b;
    for (int y = 0; y < faceRows; ++y) {
        b.moveChar(0, ' ', shadow, size.x);
        b.moveChar(shift, ' ', faceAttr, faceWidth);
        if (!down_) b.putChar(faceWidth, y == 0 ? shadowBelowRight : '\xDB');
        if (y == titleRow) {
            const int len = cstrlen(title);
            int x = (flags & bfLeftJust) != 0 ? 1 : (faceWidth - len) / 2;
            if (x < 0) x = 0;
            b.moveCStr(x + shift, title, face);
            // Where the (hidden) cursor stands while the button has the focus.
            cursor = {x + shift, y};
        }
        writeLine(0, y, size.x, 1, b);
    }
    if (size.y < 2) return;
    b.moveChar(0, ' ', shadow, size.x);
    if (!down_) b.moveChar(1, shadowBelow, shadow, size.x - 1);
    writeLine(0, size.y - 1, size.x, 1, b);
}

void TButton::press() {
    if ((flags & bfBroadcast) != 0) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e = TEvent::command(command, this);
        putEvent(e);
    }
}

void TButton::makeDefault(bool enable) {
    if ((flags & bfDefault) != 0) return;
    message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
    drawView();
}

void TButton::followCommand() {
    const bool off = !commandEnabled(command);
    if (off == disabledByCommand_) return;
    disabledByCommand_ = off;
    setState(sfDisabled, off);
}

void TButton::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if ((aState & sfActive) != 0 && enable)
        followCommand(); // now in the program: its command set is known
    if ((aState & (sfSelected | sfActive | sfFocused | sfDisabled)) != 0) drawView();
    if ((aState & sfFocused) != 0) makeDefault(enable);
}

void TButton::trackPress(TEvent& event) {
    const TRect face(0, 0, size.x - 1, size.y - 1 > 0 ? size.y - 1 : size.y);
    auto inside = [&] { return face.contains(makeLocal(event.mouse.where)); };
    down_ = inside();
    drawView();
    while (mouseEvent(event, evMouseMove)) {
        if (down_ != inside()) {
            down_ = !down_;
            drawView();
        }
    }
    // event holds the release now: the button is pressed where it is let go.
    const bool pressIt = inside();
    down_ = false;
    drawView();
    if (pressIt) press();
}

void TButton::handleEvent(TEvent& event) {
    if (event.what == evMouseDown && isDisabled()) {
        clearEvent(event);
        return;
    }
    TView::handleEvent(event); // a click focuses the button first
    switch (event.what) {
    case evMouseDown:
        trackPress(event);
        clearEvent(event);
        break;
    case evKeyDown: {
        if (isDisabled()) return;
        const bool focusedKey = getState(sfFocused) && (event.keyDown.charCode() == ' ' ||
                                                        event.keyDown.keyCode == kbEnter);
        if (focusedKey || isHotKeyEvent(*this, event, hotKey(title.c_str()), true)) {
            press();
            clearEvent(event);
        }
        break;
    }
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !isDisabled()) {
                press();
                clearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            if ((flags & bfDefault) != 0) {
                amDefault = event.message.command == cmReleaseDefault;
                drawView();
            }
            break;
        case cmCommandSetChanged:
            followCommand();
            drawView();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}
