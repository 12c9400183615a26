/*
 * Fills a fixed row of cells with characters and attributes, clipping at the buffer's end so that
 * views need not check widths. An attribute of 0 leaves the cell's colour alone in the fill and
 * text methods, though putAttribute stores it as given.
 */
#include "tv/draw_buffer.h"

#include <algorithm>

#include "tv/cp437.h"
#include "tv/utf8.h"

namespace {

// Clearing unicode matters when a cell is reused: a leftover character would otherwise be shown in
// place of the new ch.
void setChar(TScreenCell& cell, uchar c) {
    cell.ch = c;
    cell.unicode = 0;
}

// The cells from indent that fit in the buffer, at most count of them.
int fitting(int indent, int count) {
    // An indent of 510 with a count of 5 gives 2. A negative indent gives 0, so such text is
    // dropped whole, not clipped on the left.
    if (indent < 0 || indent >= TDrawBuffer::maxViewWidth || count <= 0) return 0;
    return std::min(count, TDrawBuffer::maxViewWidth - indent);
}

} // namespace

void TDrawBuffer::moveChar(int indent, char c, uchar attr, int count) {
    const int n = fitting(indent, count);
    for (int i = indent; i < indent + n; ++i) {
        if (c != 0) setChar(cells_[i], static_cast<uchar>(c));
        if (attr != 0) cells_[i].attr = attr;
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view text, uchar attr) {
    const int n = fitting(indent, static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i) {
        setChar(cells_[indent + i], static_cast<uchar>(text[static_cast<std::size_t>(i)]));
        if (attr != 0) cells_[indent + i].attr = attr;
    }
    return n;
}

int TDrawBuffer::moveUtf8(int indent, std::string_view text, uchar attr) {
    int x = indent;
    for (std::size_t at = 0; at < text.size() && fitting(x, 1) == 1; ++x) {
        const char32_t u = nextUtf8(text, at);
        const int byte = unicodeToCp437(u);
        TScreenCell& cell = cells_[x];
        setChar(cell, byte >= 0 ? static_cast<uchar>(byte) : uchar('?'));
        // Must follow setChar, which resets unicode to 0.
        if (byte < 0) cell.unicode = u;
        if (attr != 0) cell.attr = attr;
    }
    return x - indent;
}

// With attrs 0x7470, "~F~ile" writes F in 0x74 and "ile" in 0x70, and answers 4, since tildes take
// no cell. An unpaired tilde leaves the rest highlighted.
int TDrawBuffer::moveCStr(int indent, std::string_view text, TAttrPair attrs) {
    const uchar normal = static_cast<uchar>(attrs & 0xFF);
    const uchar hot = static_cast<uchar>(attrs >> 8);
    bool high = false;
    int x = indent;
    for (char c : text) {
        if (c == '~') {
            high = !high;
            continue;
        }
        if (x < 0 || x >= maxViewWidth) break;
        setChar(cells_[x], static_cast<uchar>(c));
        const uchar attr = high ? hot : normal;
        if (attr != 0) cells_[x].attr = attr;
        ++x;
    }
    return x - indent;
}

void TDrawBuffer::putAttribute(int indent, uchar attr) {
    if (fitting(indent, 1) == 1) cells_[indent].attr = attr;
}

void TDrawBuffer::putChar(int indent, char c) {
    if (fitting(indent, 1) == 1) setChar(cells_[indent], static_cast<uchar>(c));
}

int cstrlen(std::string_view text) {
    return static_cast<int>(text.size() -
                            static_cast<std::size_t>(std::count(text.begin(), text.end(), '~')));
}
