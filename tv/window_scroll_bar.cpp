// The window's standard scroll bars, kept apart from the window itself so
// that programs without scroll bars link without them.

#include "tv/scroll_bar.h"
#include "tv/window.h"

TScrollBar* TWindow::standardScrollBar(ushort aOptions) {
    const TRect e = getExtent();
    TRect r;
    if ((aOptions & sbVertical) != 0)
        r = TRect(e.b.x - 1, e.a.y + 1, e.b.x, e.b.y - 1);
    else
        r = TRect(e.a.x + 2, e.b.y - 1, e.b.x - 2, e.b.y);
    auto* bar = new TScrollBar(r);
    bar->growMode = (aOptions & sbVertical) != 0 ? gfGrowLoX | gfGrowHiX | gfGrowHiY
                                                 : gfGrowLoY | gfGrowHiX | gfGrowHiY;
    if ((aOptions & sbHandleKeyboard) != 0) {
        bar->options |= ofPostProcess;
        bar->handleKeyboard = true;
    }
    insert(bar);
    return bar;
}
