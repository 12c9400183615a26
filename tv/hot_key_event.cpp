/*
 * Tells whether a key press is a view's hot key, trying the Alt code before the plain letter.
 */
#include "tv/hot_key_event.h"

#include <cctype>

#include "tv/group.h"
#include "tv/keys.h"

bool isHotKeyEvent(const TView& view, const TEvent& event, char letter, bool whenFocused) {
    if (event.what != evKeyDown || letter == 0) return false;
    if (event.keyDown.keyCode == getAltCode(letter)) return true;
    const uchar c = event.keyDown.charCode();
    // Only c is folded, so letter must already be upper case.
    if (c == 0 || std::toupper(c) != static_cast<uchar>(letter)) return false;
    const bool passedOn = view.owner != nullptr && view.owner->phase == Phase::postProcess;
    return passedOn || (whenFocused && view.getState(sfFocused));
}
