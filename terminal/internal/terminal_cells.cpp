// Colours, video attributes and glyphs of screen cells on a terminal.

#include "terminal/internal/terminal_cells.h"

#include <string_view>

#include "tv/cp437.h"

namespace {

// Line, block and symbol characters that the VT100 line-drawing set holds,
// by their letter in that set (double and mixed lines as single ones).
struct Drawing {
    char letter;
    std::string_view bytes;
};
constexpr Drawing drawings[] = {
    {'x', "\xB3\xBA"},                 // vertical
    {'q', "\xC4\xCD"},                 // horizontal
    {'l', "\xDA\xC9\xD5\xD6"},         // upper left corner
    {'k', "\xBF\xBB\xB7\xB8"},         // upper right corner
    {'m', "\xC0\xC8\xD3\xD4"},         // lower left corner
    {'j', "\xD9\xBC\xBD\xBE"},         // lower right corner
    {'t', "\xC3\xC6\xC7\xCC"},         // tee pointing right
    {'u', "\xB4\xB5\xB6\xB9"},         // tee pointing left
    {'w', "\xC2\xCB\xD1\xD2"},         // tee pointing down
    {'v', "\xC1\xCA\xCF\xD0"},         // tee pointing up
    {'n', "\xC5\xCE\xD7\xD8"},         // cross
    {'a', "\xB0\xB1\xB2"},             // shades
    {'0', "\xDB\xDC\xDD\xDE\xDF\xFE"}, // blocks
    {'-', "\x18\x1E"},                 // up arrow
    {'.', "\x19\x1F"},                 // down arrow
    {'+', "\x1A\x10"},                 // right arrow
    {',', "\x1B\x11"},                 // left arrow
    {'`', "\x04"},                     // diamond
    {'~', "\x07\xF9\xFA"},             // bullet
    {'f', "\xF8"},                     // degree
    {'g', "\xF1"},                     // plus-minus
    {'y', "\xF3"},                     // less or equal
    {'z', "\xF2"},                     // greater or equal
    {'{', "\xE3"},                     // pi
    {'}', "\x9C"},                     // pound sign
};

char lineDrawing(uchar ch) {
    for (const Drawing& d : drawings) {
        if (d.bytes.find(static_cast<char>(ch)) != std::string_view::npos) return d.letter;
    }
    return 0;
}

// Close ASCII forms of the letters and signs of the upper half, from 0x80;
// '*' for those that have none (shown as '?').
constexpr char upperAscii[] = "CueaaaaceeeiiiAA"  // 0x80
                              "EaAooouuyOUc*YPf"  // 0x90
                              "aiounNao*--**!<>"  // 0xA0
                              "****************"  // 0xB0 (lines: drawing set)
                              "****************"  // 0xC0
                              "****************"  // 0xD0
                              "aBG*SsutFTOd8fen"  // 0xE0
                              "=***()/~***vn2* "; // 0xF0

} // namespace

TCellStyle cellStyle(uchar attr, int colors, TColorModel model) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    TCellStyle s;
    if (colors >= 16 || (colors >= 8 && model != TColorModel::terminal)) {
        s.fg = emittedColor(fg, model);
        s.bg = emittedColor(bg | (attr & 0x80 ? 8 : 0), model);
    } else if (colors >= 8) {
        s.fg = emittedColor(fg & 7, model);
        s.bg = emittedColor(bg, model);
        s.bold = (fg & 8) != 0;
    } else {
        s.reverse = bg == 7 || (bg != 0 && (fg & 7) == 0);
        s.bold = (fg & 8) != 0;
    }
    return s;
}

namespace {

bool isControl(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

} // namespace

TGlyph cellGlyph(const TScreenCell& cell, bool utf8) {
    if (cell.unicode == 0) return cellGlyph(cell.ch, utf8);
    if (!utf8 || isControl(cell.unicode)) return {TGlyph::ascii, '?'};
    return {TGlyph::unicode, cell.unicode};
}

TGlyph cellGlyph(uchar ch, bool utf8) {
    if (ch == 0x00 || ch == 0xFF) return {TGlyph::ascii, ' '};
    if (utf8) {
        const char32_t u = cp437ToUnicode(ch);
        // Never a control character, whatever the table says.
        if (isControl(u)) return {TGlyph::ascii, '?'};
        return {TGlyph::unicode, u};
    }
    if (ch >= 0x20 && ch < 0x7F) return {TGlyph::ascii, ch};
    if (const char letter = lineDrawing(ch)) {
        return {TGlyph::lineDrawing, static_cast<char32_t>(letter)};
    }
    if (ch >= 0x80) {
        const char near = upperAscii[ch - 0x80];
        return {TGlyph::ascii, static_cast<char32_t>(near == '*' ? '?' : near)};
    }
    return {TGlyph::ascii, '?'};
}
