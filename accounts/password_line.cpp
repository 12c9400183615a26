/*
 * Keeps the typed password in captured while the base class receives an asterisk for each
 * character. Both stop at twelve, since the line's capacity of 13 includes the terminator.
 */
#include "accounts/password_line.h"

#include "accounts/secure_clear.h"
#include "tv/keys.h"

TPasswordLine::TPasswordLine(const TRect& bounds) : TInputLine(bounds, capacity) {
    captured.reserve(maxCaptured + 1); // stays in place: no stray copies
}

TPasswordLine::~TPasswordLine() {
    secureClear(captured);
}

void TPasswordLine::clearCaptured() noexcept {
    secureClear(captured);
}

void TPasswordLine::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        const uchar ch = event.keyDown.charCode();
        if (event.keyDown.keyCode == kbBack || event.keyDown.keyCode == kbCtrlBack || ch == 8) {
            if (!captured.empty())
                captured.pop_back(); // the terminator overwrites the dropped character
        } else if (ch >= 32) {
            if (captured.size() < maxCaptured) captured.push_back(static_cast<char>(ch));
            // Replaces the character in the low byte and keeps the scan code in the high byte:
            // 0x1E61 for a becomes 0x1E2A. This must precede the base call, which stores what it
            // is given.
            event.keyDown.keyCode = static_cast<ushort>((event.keyDown.keyCode & 0xFF00) | '*');
        }
    }
    TInputLine::handleEvent(event);
}
