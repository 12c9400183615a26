#define NCURSES_WIDECHAR 1

#include "terminal/internal/cell_writer.h"

#include <curses.h>
#include <wchar.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "terminal/internal/terminfo.h"

void TCellWriter::start(int outFd, bool utf8, int colors, TColorModel model) {
    outFd_ = outFd;
    colors_ = colors;
    model_ = model;
    cup_ = capability("cup");
    sgr0_ = capability("sgr0");
    bold_ = capability("bold");
    rev_ = capability("rev");
    setaf_ = capability("setaf");
    setab_ = capability("setab");
    op_ = capability("op");
    cuf_ = capability("cuf");
    vpa_ = capability("vpa");
    hpa_ = capability("hpa");
    ech_ = capability("ech");
    backColorErase_ = tigetflag("bce") > 0;
    // Writing the last cell of the screen must not scroll it: the terminal
    // either holds the wrap back (xenl) or does not wrap at all.
    const bool lastCellSafe = tigetflag("xenl") > 0 || tigetflag("am") <= 0;
    usable_ = utf8 && lastCellSafe && !cup_.empty() && !sgr0_.empty() &&
              (colors == 0 || (!setaf_.empty() && !setab_.empty() && !op_.empty()));
}

void TCellWriter::forget() {
    stale_ = false;
    penKnown_ = false;
    at_ = {-1, -1};
}

std::string TCellWriter::moveTo(TPoint where) const {
    const char* s = tiparm(cup_.c_str(), where.y, where.x);
    return s != nullptr ? s : "";
}

// The shortest way from one place to another: along the row or the column
// where the terminal has the move, else the absolute one.
std::string TCellWriter::moveFrom(TPoint from, TPoint to) const {
    std::string best = moveTo(to);
    if (from.x < 0 || from.y < 0 || from.x >= COLS) return best;
    const auto consider = [&best](const std::string& cap, int n) {
        if (cap.empty()) return;
        const char* s = tiparm(cap.c_str(), n);
        if (s != nullptr && std::strlen(s) < best.size()) best = s;
    };
    if (from.y == to.y && to.x > from.x) consider(cuf_, to.x - from.x);
    if (from.y == to.y) consider(hpa_, to.x);
    if (from.x == to.x) consider(vpa_, to.y);
    return best;
}

void TCellWriter::penFor(const TCellStyle& want, TCellStyle& now, bool& known,
                         std::string& out) const {
    if (known && now == want) return;
    if (!known || (now.bold && !want.bold) || (now.reverse && !want.reverse)) {
        out += sgr0_;
        now = TCellStyle{};
        known = true;
    }
    if (want.bold && !now.bold) out += bold_;
    if (want.reverse && !now.reverse) out += rev_;
    if ((want.fg < 0 && now.fg >= 0) || (want.bg < 0 && now.bg >= 0)) {
        out += op_;
        now.fg = now.bg = -1;
    }
    const auto setColor = [&out](const std::string& cap, int color, bool background) {
        if ((color & directColor) != 0)
            out += directColorSequence(color, background);
        else if (const char* s = tiparm(cap.c_str(), color))
            out += s;
    };
    if (want.fg >= 0 && want.fg != now.fg) setColor(setaf_, want.fg, false);
    if (want.bg >= 0 && want.bg != now.bg) setColor(setab_, want.bg, true);
    now = want;
}

std::optional<std::string> TCellWriter::changes(const std::vector<TScreenCell>& shown,
                                                const std::vector<TScreenCell>& next, int width,
                                                TPoint cursor, bool all) {
    std::string out;
    TCellStyle pen = pen_;
    bool penKnown = penKnown_;
    TPoint at = at_; // where the terminal's cursor stands after the last cell
    const std::size_t w = static_cast<std::size_t>(width);
    const auto changed = [&](std::size_t i) { return all || next[i] != shown[i]; };
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!changed(i)) continue;
        const TPoint cell{static_cast<int>(i % w), static_cast<int>(i / w)};
        const TGlyph glyph = cellGlyph(next[i], true);
        // A glyph the locale does not hold as one column is drawn by curses.
        if (glyph.kind != TGlyph::unicode || ::wcwidth(static_cast<wchar_t>(glyph.ch)) != 1)
            return std::nullopt;
        if (cell != at) out += moveFrom(at, cell);
        const TCellStyle style = cellStyle(next[i].attr, colors_, model_);
        penFor(style, pen, penKnown, out);
        // A run of blanks in one colour to be written: erased in one step
        // where the terminal erases in the current background.
        std::size_t run = 1;
        if (glyph.ch == ' ' && !style.reverse && backColorErase_ && !ech_.empty()) {
            const std::size_t rowEnd = (i / w + 1) * w;
            while (i + run < rowEnd && next[i + run] == next[i] && changed(i + run))
                ++run;
        }
        if (run >= 8) {
            if (const char* e = tiparm(ech_.c_str(), static_cast<int>(run))) out += e;
            i += run - 1;
            at = cell; // the erase leaves the cursor where it was
            continue;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(glyph.ch), &state);
        if (n == static_cast<std::size_t>(-1)) return std::nullopt;
        out.append(bytes, n);
        at = {cell.x + 1, cell.y}; // past the last column it is not known
    }
    if (!out.empty() || at != cursor) {
        if (cursor.x >= 0 && cursor.y >= 0 && cursor.x < COLS && cursor.y < LINES) {
            out += moveFrom(at, cursor);
            at = cursor;
        }
    }
    pen_ = pen;
    penKnown_ = penKnown;
    at_ = at;
    return out;
}

void TCellWriter::send(const std::string& bytes) {
    if (bytes.empty()) return;
    stale_ = true;
    writeAll(outFd_, bytes);
}

void TCellWriter::moveCursor(TPoint where) {
    if (where == at_ || where.x < 0 || where.y < 0 || where.x >= COLS || where.y >= LINES) return;
    writeAll(outFd_, moveFrom(at_, where));
    at_ = where;
    stale_ = true; // curses' idea of where the cursor stands is gone
}
