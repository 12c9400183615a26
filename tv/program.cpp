#include "tv/program.h"

#include <chrono>
#include <string>

#include "tv/dialog.h"
#include "tv/keys.h"
#include "tv/menu_view.h"
#include "tv/status_line.h"
#include "tv/streams.h"
#include "tv/utf8.h"

namespace {

// Rows of the 25-line and the 43/50-line text modes.
constexpr int kNormalRows = 25;
constexpr int kFont8x8Rows = 50;

// Auto-repeat of a held mouse button: the first after a pause, then faster.
constexpr int kMouseFirstRepeatMs = 400;
constexpr int kMouseRepeatMs = 100;

// The front-most visible modal view below a group, looking into subview
// groups too: a running dialog lies in the desktop, an open menu box in
// front of everything.
TView* innermostModal(const TGroup& group) {
    const auto& views = group.subViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        TView* view = *it;
        if (!view->getState(sfVisible)) continue;
        if (const auto* inner = dynamic_cast<const TGroup*>(view)) {
            if (TView* found = innermostModal(*inner)) return found;
        }
        if (view->getState(sfModal)) return view;
    }
    return nullptr;
}

std::string refusedCharacterText(char32_t ch) {
    std::string text;
    appendUtf8(text, ch);
    return text + " cannot be stored here";
}

} // namespace

TProgram::TProgram(TScreen& screen, TProgInit init)
    : TGroup(TRect(0, 0, screen.size().x, screen.size().y)), screen_(screen) {
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    const TRect extent = getExtent();
    // Inserted in this order, so that the menu bar and the status line lie
    // in front of the desktop.
    if (init.createDeskTop) deskTop = init.createDeskTop(extent);
    if (deskTop != nullptr) {
        deskTop->growMode = gfGrowHiX | gfGrowHiY;
        insert(deskTop);
    }
    if (init.createStatusLine) statusLine = init.createStatusLine(extent);
    if (statusLine != nullptr) {
        statusLine->growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        insert(statusLine);
    }
    if (init.createMenuBar) menuBar = init.createMenuBar(extent);
    if (menuBar != nullptr) {
        menuBar->growMode = gfGrowHiX;
        insert(menuBar);
    }
    // Views that go away by other means (a destroyed window) are forgotten.
    onRemove = [this](TView* v) {
        if (v == deskTop) deskTop = nullptr;
        if (v == statusLine) statusLine = nullptr;
        if (v == menuBar) menuBar = nullptr;
    };
}

TProgram::~TProgram() {
    onRemove = nullptr;
    deskTop = nullptr;
    statusLine = nullptr;
    menuBar = nullptr;
}

TDeskTop* TProgram::initDeskTop(TRect r) {
    r.a.y += 1;
    r.b.y -= 1;
    return new TDeskTop(r);
}

// ---- the event loop ---------------------------------------------------------

int TProgram::msToNextSecond() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<int>(1000 - ms % 1000);
}

void TProgram::run() {
    execute();
    flushScreen();
}

ushort TProgram::execute() {
    return TGroup::execute();
}

void TProgram::idle() {
    if (statusLine != nullptr) statusLine->update();
    if (commandSetChanged_) {
        commandSetChanged_ = false;
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
}

void TProgram::getEvent(TEvent& event) {
    if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
    } else {
        if (screen_.resized()) followScreenSize();
        if (idleDue_) {
            idleDue_ = false;
            idle();
        }
        if (!screen_.inputPending()) flushScreen();
        event = TEvent{};
        const bool got = screen_.getEvent(event, waitTimeout());
        if (!got) event.what = evNothing;
        if (screen_.resized()) followScreenSize();
        trackMouse(event, got);
        if (event.what == evNothing)
            idle();
        else
            idleDue_ = true;
    }
    if (event.what == evBroadcast && event.message.command == cmCharacterRefused) {
        refuseCharacter(static_cast<char32_t>(event.message.infoLong()));
        event.what = evNothing;
    }
    // The status line sees keys and presses on it first, whatever view runs.
    if (statusLine != nullptr) {
        if (event.what == evKeyDown ||
            (event.what == evMouseDown && statusLine->mouseInView(event.mouse.where)))
            statusLine->handleEvent(event);
    }
    // A disabled command is never delivered.
    if (event.what == evCommand && !commandEnabled(event.message.command)) event.what = evNothing;
}

void TProgram::refuseCharacter(char32_t ch) {
    screen_.beep();
    if (statusLine != nullptr) statusLine->tell(refusedCharacterText(ch));
}

void TProgram::putEvent(TEvent& event) {
    pending_.push_back(event);
}

int TProgram::waitTimeout() const {
    if (mouseHeld_) return mouseRepeating_ ? kMouseRepeatMs : kMouseFirstRepeatMs;
    return msToNextSecond();
}

void TProgram::trackMouse(TEvent& event, bool gotEvent) {
    switch (event.what) {
    case evMouseDown:
        mouseHeld_ = true;
        mouseRepeating_ = false;
        heldMouse_ = event.mouse;
        break;
    case evMouseMove:
        heldMouse_.where = event.mouse.where;
        break;
    case evMouseUp:
    case evKeyDown:
        mouseHeld_ = false;
        break;
    default:
        if (!gotEvent && mouseHeld_) {
            event.what = evMouseAuto;
            event.mouse = heldMouse_;
            event.mouse.eventFlags = 0;
            mouseRepeating_ = true;
        }
        break;
    }
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evCommand && !commandEnabled(event.message.command)) {
        clearEvent(event);
        return;
    }
    if (event.what == evKeyDown && deskTop != nullptr) {
        const char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            void* number = reinterpret_cast<void*>(static_cast<long>(c - '0'));
            if (message(deskTop, evBroadcast, cmSelectWindowNum, number) != nullptr) {
                clearEvent(event);
                return;
            }
        }
    }
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

TPalette TProgram::getPalette() const {
    switch (screen_.colorMode()) {
    case ColorMode::blackWhite:
        return appPaletteBlackWhite();
    case ColorMode::monochrome:
        return appPaletteMonochrome();
    default:
        return appPaletteColor();
    }
}

// ---- new views --------------------------------------------------------------

TView* TProgram::validView(TView* p) {
    if (p == nullptr) return nullptr;
    if (lowMemory() || !p->valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

ushort TProgram::executeDialog(TDialog* d, void* data) {
    // Unlike validView, a refused dialog is left to its owner (the caller).
    if (d == nullptr || lowMemory() || !d->valid(cmValid)) return cmCancel;
    if (data != nullptr) d->setData(data);
    TGroup* on = deskTop != nullptr ? static_cast<TGroup*>(deskTop) : this;
    const ushort result = on->execView(d);
    if (result != cmCancel && data != nullptr) d->getData(data);
    return result;
}

// ---- commands -------------------------------------------------------------

void TProgram::enableCommand(ushort cmd) {
    if (commands_.has(cmd)) return;
    commands_.enableCmd(cmd);
    commandSetChanged_ = true;
}

void TProgram::disableCommand(ushort cmd) {
    if (!commands_.has(cmd)) return;
    commands_.disableCmd(cmd);
    commandSetChanged_ = true;
}

// ---- screen -----------------------------------------------------------------

void TProgram::setScreenMode(ushort mode) {
    screenMode = mode;
    screen_.requestRows((mode & smFont8x8) != 0 ? kFont8x8Rows : kNormalRows);
    (void)screen_.resized(); // the size is taken below, whatever the terminal did
    followScreenSize();
    shown_.clear();
    invalidate();
}

void TProgram::followScreenSize() {
    const TPoint s = screen_.size();
    if (s.x > 0 && s.y > 0 && s != size) changeBounds(TRect(0, 0, s.x, s.y));
    invalidate();
}

void TProgram::suspend() {
    screen_.suspend();
}

void TProgram::resume() {
    screen_.resume();
    (void)screen_.resized();
    followScreenSize();
    // The terminal was someone else's meanwhile: everything is shown again.
    shown_.clear();
    cursorShown_ = false;
    invalidate();
}

void TProgram::drawShadow(const TRect& bounds, const TRect& clip) {
    TRect right(bounds.b.x, bounds.a.y + shadowSize.y, bounds.b.x + shadowSize.x,
                bounds.b.y + shadowSize.y);
    TRect below(bounds.a.x + shadowSize.x, bounds.b.y, bounds.b.x, bounds.b.y + shadowSize.y);
    for (TRect r : {right, below}) {
        r.intersect(clip);
        for (int y = r.a.y; y < r.b.y; ++y)
            for (int x = r.a.x; x < r.b.x; ++x)
                canvas_.cells[static_cast<std::size_t>(y * canvas_.width + x)].attr = shadowAttr;
    }
}

void TProgram::flushScreen() {
    if (screen_.size() != size) followScreenSize();
    const bool compose = dirty_ || shown_.empty();
    if (compose) {
        canvas_.width = size.x;
        canvas_.height = size.y;
        canvas_.cells.assign(static_cast<std::size_t>(size.x * size.y), TScreenCell{});
        canvas_.clip = getExtent();
        draw();
        // Repaint requests made while drawing are answered by this pass.
        dirty_ = false;
        // Writes outside a compositor pass go nowhere.
        canvas_.clip = TRect();
    }
    // The cursor goes with the frame, so that the terminal gets both in one
    // update.
    placeCursor();
    if (compose && canvas_.cells != shown_) {
        screen_.show(canvas_.cells);
        shown_ = canvas_.cells;
    }
}

bool TProgram::cellVisible(const TView* v, TPoint global) const {
    // Visible when the cell lies inside v and every owner, and no view in
    // front of v (or of an owner) covers it.
    for (; v->owner != nullptr; v = v->owner) {
        if (!v->getState(sfVisible) || !v->mouseInView(global)) return false;
        const auto& siblings = v->owner->subViews();
        bool behind = false;
        for (const TView* s : siblings) {
            if (s == v) {
                behind = true;
                continue;
            }
            if (behind && s->getState(sfVisible) && s->mouseInView(global)) return false;
        }
    }
    return true;
}

TView* TProgram::topModal() {
    TView* top = innermostModal(*this);
    return top != nullptr ? top : this;
}

void TProgram::placeCursor() {
    TView* focused = topModal();
    while (auto* g = dynamic_cast<TGroup*>(focused)) {
        if (g->current == nullptr) break;
        focused = g->current;
    }
    // The terminal's cursor stands on the focused control (the current menu
    // item, a button, a list's focused row) also where it is not shown, so
    // that a screen reader follows the focus.
    TPoint where{0, 0};
    bool onView = false;
    if (focused != this) {
        where = focused->makeGlobal(focused->cursor);
        onView = focused->getExtent().contains(focused->cursor) && cellVisible(focused, where);
    }
    const bool visible = onView && focused->getState(sfCursorVis);
    const bool block = focused->getState(sfCursorIns);
    if (!onView) where = {0, 0};
    if (cursorShown_ && where == shownCursor_ && visible == shownCursorVisible_ &&
        block == shownCursorBlock_)
        return;
    screen_.setCursor(where, visible, block);
    shownCursor_ = where;
    shownCursorVisible_ = visible;
    shownCursorBlock_ = block;
    cursorShown_ = true;
}

TStreamableTypes& TProgram::streamTypes() {
    if (!streamTypes_) streamTypes_ = std::make_unique<TStreamableTypes>();
    return *streamTypes_;
}
