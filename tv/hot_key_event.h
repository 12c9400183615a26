#pragma once
// How a control recognises its hot key in a key event.

#include "tv/view.h"

// True when event presses the hot key `letter` (upper case; 0 means none) of
// view: its Alt code always; the plain letter in the owner's post-process
// phase (the focused view passed it on, so it is no text field) or, with
// whenFocused, while view itself has the focus.
bool isHotKeyEvent(const TView& view, const TEvent& event, char letter, bool whenFocused = false);
