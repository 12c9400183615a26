#include "tv/label.h"

#include "tv/group.h"
#include "tv/hot_key_event.h"
#include "tv/keys.h"

TLabel::TLabel(const TRect& bounds, std::string aText, TView* aLink)
    : TStaticText(bounds, std::move(aText)), link(aLink) {
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette TLabel::getPalette() const {
    // normal text, highlighted text, hot key, hot key while highlighted
    static const char bytes[] = {7, 8, 9, 9};
    return TPalette(bytes, sizeof bytes);
}

void TLabel::draw() {
    const TAttrPair color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uchar>(color & 0xFF), size.x);
    b.moveCStr(1, text, color);
    writeLine(0, 0, size.x, 1, b);
}

void TLabel::handleEvent(TEvent& event) {
    TStaticText::handleEvent(event);
    const bool linkTakesFocus = link != nullptr && link->canTakeFocus();
    if (event.what == evMouseDown) {
        if (linkTakesFocus) link->focus();
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        // A label whose link cannot take the focus leaves its key to others.
        if (linkTakesFocus && isHotKeyEvent(*this, event, hotKey(text.c_str()))) {
            link->focus();
            clearEvent(event);
        }
    } else if (event.what == evBroadcast && link != nullptr && event.message.infoPtr == link) {
        // Only the pointer is compared: the link may be going away.
        if (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus) {
            light = event.message.command == cmReceivedFocus;
            drawView();
        }
    }
}
