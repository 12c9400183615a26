/*
 * Hands the receiver an event directly and answers the infoPtr left in it once handled, otherwise
 * nullptr.
 */
#include "tv/view.h"

void* message(TView* receiver, ushort what, ushort command, void* infoPtr) {
    if (receiver == nullptr) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    return event.what == evNothing ? event.message.infoPtr : nullptr;
}
