#include "tv/wait_notice.h"

#include <algorithm>

#include "tv/dialog.h"
#include "tv/keys.h"
#include "tv/program.h"
#include "tv/static_text.h"

namespace {

constexpr int boxHeight = 5;
constexpr int sideMargin = 3;

} // namespace

TWaitNotice::TWaitNotice(TProgram& app, const std::string& text) : app_(app) {
    const TPoint screen = app.size;
    const int width = std::min(static_cast<int>(text.size()) + 2 * sideMargin, screen.x);
    const int left = (screen.x - width) / 2;
    const int top = std::max(0, (screen.y - boxHeight) / 2);
    auto* box = new TDialog(TRect(left, top, left + width, top + boxHeight), "");
    box->insert(
        new TStaticText(TRect(sideMargin - 1, 2, width - sideMargin + 1, 3), "\x03" + text));
    // Shown, never selected: the view the user works in keeps its focus.
    box->options &= static_cast<ushort>(~ofSelectable);
    app.insert(box);
    box_ = box;
}

TWaitNotice::~TWaitNotice() {
    // The next composition of the screen shows what the box covered.
    app_.destroy(box_);
    app_.invalidate();
}

bool TWaitNotice::poll() {
    app_.idle();
    app_.flushScreen();
    TEvent event;
    while (app_.screen().getEvent(event, 0)) {
        if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) return false;
        if (event.what != evNothing) app_.putEvent(event);
    }
    return true;
}
