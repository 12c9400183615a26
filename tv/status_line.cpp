// The status line: the items of the status definition that holds the current
// help context, then that context's hint.

#include "tv/status_line.h"

#include "tv/group.h"
#include "tv/keys.h"
#include "tv/program.h"
#include "tv/utf8.h"

namespace {

constexpr ushort cpNormal = 0x0301;   // normal text, shortcut highlighted
constexpr ushort cpDisabled = 0x0202; // a disabled item, all grey

uchar low(TAttrPair pair) {
    return static_cast<uchar>(pair & 0xFF);
}

std::size_t defFor(const std::vector<TStatusDef>& defs, ushort context) {
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (context >= defs[i].min && context <= defs[i].max) return i;
    }
    return defs.size();
}

// Calls shown(item, x, width) for each visible item, left to right, while it fits.
template <typename Shown>
void layOut(const std::vector<TStatusItem>& items, int lineWidth, Shown shown) {
    int x = 0;
    for (const TStatusItem& item : items) {
        if (item.text.empty()) continue;
        const int width = cstrlen(item.text) + 2;
        if (x + width > lineWidth) break;
        if (!shown(item, x, width)) break;
        x += width;
    }
}

void putCommand(TView& view, ushort command) {
    if (!view.commandEnabled(command)) return;
    TEvent event = TEvent::command(command);
    view.putEvent(event);
}

} // namespace

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs)
    : TView(bounds), defs(std::move(aDefs)) {
    // Keys and presses come to it first from the program's getEvent, in
    // every modal run; broadcasts tell it to grey its items again.
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

const std::vector<TStatusItem>& TStatusLine::currentItems() const {
    static const std::vector<TStatusItem> none;
    const std::size_t index = defFor(defs, helpCtxShown_);
    return index < defs.size() ? defs[index].items : none;
}

void TStatusLine::draw() {
    const TAttrPair normal = getColor(cpNormal);
    TDrawBuffer b;
    b.moveChar(0, ' ', low(normal), size.x);
    int x = 0;
    layOut(currentItems(), size.x, [&](const TStatusItem& item, int at, int width) {
        const TAttrPair color = commandEnabled(item.command) ? normal : getColor(cpDisabled);
        b.moveChar(at, ' ', low(color), width);
        b.moveCStr(at + 1, item.text, color);
        x = at + width;
        return true;
    });
    const std::string_view text = told_.empty() ? hint(helpCtxShown_) : std::string_view(told_);
    if (!text.empty() && x + 2 < size.x) {
        const auto room = static_cast<std::size_t>(size.x - x - 2);
        b.moveChar(x, '\xB3', low(normal), 1);
        if (told_.empty())
            b.moveStr(x + 2, text.substr(0, room), low(normal));
        else
            b.moveUtf8(x + 2, utf8Slice(text, 0, room), low(normal));
    }
    writeLine(0, 0, size.x, 1, b);
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // The keys follow the view on top at once, also before the next idle pass.
    if (event.what == evKeyDown || event.what == evMouseDown) {
        if (!told_.empty()) {
            told_.clear();
            drawView();
        }
        update();
    }
    switch (event.what) {
    case evMouseDown: {
        if (!mouseInView(event.mouse.where)) break;
        const int column = makeLocal(event.mouse.where).x;
        layOut(currentItems(), size.x, [&](const TStatusItem& item, int at, int width) {
            if (column < at || column >= at + width) return true;
            putCommand(*this, item.command);
            return false;
        });
        clearEvent(event);
        break;
    }
    case evKeyDown:
        for (const TStatusItem& item : currentItems()) {
            if (item.keyCode == kbNoKey || item.keyCode != event.keyDown.keyCode) continue;
            // A bound key is used up even when its command is disabled.
            clearEvent(event);
            putCommand(*this, item.command);
            break;
        }
        break;
    case evBroadcast:
        if (event.message.command == cmCommandSetChanged) drawView();
        break;
    default:
        break;
    }
}

TPalette TStatusLine::getPalette() const {
    static const char cpStatusLine[] = {2, 3, 4, 5, 6, 7};
    return TPalette(cpStatusLine, sizeof cpStatusLine);
}

std::string_view TStatusLine::hint(ushort) {
    return {};
}

void TStatusLine::tell(std::string message) {
    told_ = std::move(message);
    drawView();
}

void TStatusLine::update() {
    TProgram* app = program();
    TView* top = app != nullptr ? app->topModal() : nullptr;
    const ushort context = top != nullptr ? top->getHelpCtx() : ushort(hcNoContext);
    if (context == helpCtxShown_) return;
    helpCtxShown_ = context;
    drawView();
}
