/*
 * Turns a script of queued events into what a program would get from a terminal, and keeps the
 * last frame shown for reading back. The script calls append to queue_, and getEvent takes items
 * from its front, so a resize takes effect at its place among the keys. A resize, asked for or
 * scripted, replaces cells_ at once and raises resized_, which the program collects with
 * resized(). The readers work on cells_ as it stands, so their answers are as fresh as the last
 * show.
 */
#include "terminal/test_screen.h"

#include <algorithm>
#include <cstdint>

#include "tv/commands.h"
#include "tv/cp437.h"
#include "tv/utf8.h"

namespace {

// Zero counts as blank too, so a cell without a character is trimmed just like a space.
bool blank(uchar c) {
    return c == ' ' || c == 0;
}

} // namespace

// A size below 1 becomes 1. The cell count uses the corrected members, which works because
// columns_ and rows_ are declared before cells_.
TTestScreen::TTestScreen(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_ * rows_)) {}

// ---- input script -------------------------------------------------------------

TTestScreen& TTestScreen::key(ushort keyCode, ushort shiftState) {
    Item item;
    item.event = TEvent::key(keyCode);
    item.event.keyDown.controlKeyState = shiftState;
    queue_.push_back(item);
    return *this;
}

TTestScreen& TTestScreen::text(std::string_view typed) {
    // The cast to uchar keeps a byte above 127 from being sign-extended: 0xE9 becomes key 0x00E9,
    // not 0xFFE9.
    for (char c : typed)
        key(static_cast<uchar>(c));
    return *this;
}

TTestScreen& TTestScreen::click(int x, int y, bool doubleClick, uchar buttons) {
    mouse(evMouseDown, x, y, buttons);
    // The press is still the last item here, so the flag must be set before the release is queued.
    if (doubleClick) queue_.back().event.mouse.eventFlags = meDoubleClick;
    mouse(evMouseUp, x, y, 0);
    return *this;
}

TTestScreen& TTestScreen::mouse(ushort what, int x, int y, uchar buttons) {
    Item item;
    item.event.what = what;
    item.event.mouse.where = {x, y};
    item.event.mouse.buttons = buttons;
    queue_.push_back(item);
    return *this;
}

TTestScreen& TTestScreen::wheel(int x, int y, bool up) {
    mouse(evMouseWheel, x, y, 0);
    queue_.back().event.mouse.wheel = up ? mwUp : mwDown;
    return *this;
}

TTestScreen& TTestScreen::refused(char32_t ch) {
    Item item;
    // The character itself travels in the event's pointer argument, as an integer made into a
    // pointer; it must not be dereferenced. The event is built as a command and then turned into a
    // broadcast.
    item.event = TEvent::command(cmCharacterRefused,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(ch)));
    item.event.what = evBroadcast;
    queue_.push_back(item);
    return *this;
}

TTestScreen& TTestScreen::command(ushort cmd) {
    Item item;
    item.event = TEvent::command(cmd);
    queue_.push_back(item);
    return *this;
}

TTestScreen& TTestScreen::resizeTo(int columns, int rows) {
    Item item;
    // At least 1, because getEvent tells a resize from an ordinary event by resizeColumns being
    // above zero.
    item.resizeColumns = std::max(columns, 1);
    item.resizeRows = std::max(rows, 1);
    queue_.push_back(item);
    return *this;
}

// ---- what is on screen --------------------------------------------------------

std::string TTestScreen::row(int y) const {
    if (y < 0 || y >= rows_) return {};
    std::string bytes;
    // Reads the CP437 byte of each cell and not its unicode member, so a cell drawn with a Unicode
    // character can read differently here than in region.
    for (int x = 0; x < columns_; ++x)
        bytes += static_cast<char>(charAt(x, y));
    return cp437ToUtf8(bytes);
}

std::string TTestScreen::text() const {
    return region(0, 0, columns_, rows_);
}

std::string TTestScreen::region(int x1, int y1, int x2, int y2) const {
    // The lower ends are clamped first and then bound the upper ends, so a reversed or outside
    // area comes out empty instead of running past cells_.
    x1 = std::clamp(x1, 0, columns_);
    x2 = std::clamp(x2, x1, columns_);
    y1 = std::clamp(y1, 0, rows_);
    y2 = std::clamp(y2, y1, rows_);
    std::string out;
    const auto cellAt = [this](int x, int y) -> const TScreenCell& {
        return cells_[static_cast<std::size_t>(y * columns_ + x)];
    };
    for (int y = y1; y < y2; ++y) {
        int end = x2;
        // A cell with a Unicode character is never trimmed, even when its byte is a blank.
        while (end > x1 && cellAt(end - 1, y).unicode == 0 && blank(charAt(end - 1, y)))
            --end;
        // The break goes before every row but the first, so a blank row still gives an empty line
        // and the text has no break at its end.
        if (y > y1) out += '\n';
        for (int x = x1; x < end; ++x) {
            const TScreenCell& cell = cellAt(x, y);
            if (cell.unicode != 0)
                appendUtf8(out, cell.unicode);
            else
                out += cp437ToUtf8(std::string(1, static_cast<char>(cell.ch)));
        }
    }
    return out;
}

uchar TTestScreen::charAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return 0;
    return cells_[static_cast<std::size_t>(y * columns_ + x)].ch;
}

uchar TTestScreen::attrAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return 0;
    return cells_[static_cast<std::size_t>(y * columns_ + x)].attr;
}

// ---- TScreen --------------------------------------------------------------------

void TTestScreen::show(const std::vector<TScreenCell>& frame) {
    // A frame composed for another size (a resize not yet seen) is copied
    // as far as it fits, row by row.
    const std::size_t n = std::min(frame.size(), cells_.size());
    std::copy(frame.begin(), frame.begin() + static_cast<long>(n), cells_.begin());
}

void TTestScreen::setCursor(TPoint where, bool visible, bool block) {
    (void)block;
    cursor_ = where;
    cursorVisible_ = visible;
}

bool TTestScreen::getEvent(TEvent& event, int timeoutMs) {
    (void)timeoutMs;
    if (queue_.empty()) {
        // Each wait lets the idle routine run once; a second wait with
        // nothing to come would block for ever, so the script ends here.
        // The next run, after the test looked at the screen, again gets an
        // idle pass first.
        if (idledSinceLastEvent_) {
            idledSinceLastEvent_ = false;
            throw TInputExhausted();
        }
        idledSinceLastEvent_ = true;
        ++idlePasses_;
        return false;
    }
    const Item item = queue_.front();
    queue_.pop_front();
    idledSinceLastEvent_ = false;
    // The new size comes with cleared cells, so nothing drawn for the old size can be read back.
    // The caller gets an empty event and true, and learns of the resize from resized().
    if (item.resizeColumns > 0) {
        columns_ = item.resizeColumns;
        rows_ = item.resizeRows;
        cells_.assign(static_cast<std::size_t>(columns_ * rows_), TScreenCell{});
        resized_ = true;
        event = TEvent{};
        return true;
    }
    event = item.event;
    return true;
}

bool TTestScreen::resized() {
    // Reading clears the flag, so several resizes between two calls are reported once.
    const bool r = resized_;
    resized_ = false;
    return r;
}

void TTestScreen::requestRows(int rows) {
    // Noted even when the request is ignored, so a test can see what was asked for.
    requestedRows_ = rows;
    // A cooperative terminal: it takes the size asked for.
    if (!ignoresRowRequests_ && rows > 0 && rows != rows_) {
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(columns_ * rows_), TScreenCell{});
        resized_ = true;
    }
}
