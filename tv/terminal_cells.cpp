// Colours, video attributes and glyphs of screen cells on a terminal.

#include "tv/terminal_cells.h"

#include "tv/cp437.h"

namespace {

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, light
// gray) in curses numbers.
constexpr short pcToCurses[8] = {tcBlack, tcBlue, tcGreen, tcCyan,
                                 tcRed,   tcMagenta, tcYellow, tcWhite};

// Line, block and symbol characters that the VT100 line-drawing set holds,
// by their letter in that set.
char lineDrawing(uchar ch) {
    switch (ch) {
    case 0xB3: case 0xBA: return 'x';                                      // vertical
    case 0xC4: case 0xCD: return 'q';                                      // horizontal
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';                // upper left
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return 'k';                // upper right
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return 'm';                // lower left
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return 'j';                // lower right
    case 0xC3: case 0xC6: case 0xC7: case 0xCC: return 't';                // tee pointing right
    case 0xB4: case 0xB5: case 0xB6: case 0xB9: return 'u';                // tee pointing left
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';                // tee pointing down
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';                // tee pointing up
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';                // cross
    case 0xB0: case 0xB1: case 0xB2: return 'a';                          // shades
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return '0'; // blocks
    case 0x18: case 0x1E: return '-';                                      // up arrow
    case 0x19: case 0x1F: return '.';                                      // down arrow
    case 0x1A: case 0x10: return '+';                                      // right arrow
    case 0x1B: case 0x11: return ',';                                      // left arrow
    case 0x04: return '`';                                                 // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';                           // bullet
    case 0xF8: return 'f';                                                 // degree
    case 0xF1: return 'g';                                                 // plus-minus
    case 0xF3: return 'y';                                                 // less or equal
    case 0xF2: return 'z';                                                 // greater or equal
    case 0xE3: return '{';                                                 // pi
    case 0x9C: return '}';                                                 // pound sign
    default: return 0;
    }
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

TCellStyle cellStyle(uchar attr, int colors) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    TCellStyle s;
    if (colors >= 16) {
        s.fg = static_cast<short>(pcToCurses[fg & 7] + (fg & 8 ? 8 : 0));
        s.bg = static_cast<short>(pcToCurses[bg] + (attr & 0x80 ? 8 : 0));
    } else if (colors >= 8) {
        s.fg = pcToCurses[fg & 7];
        s.bg = pcToCurses[bg];
        s.bold = (fg & 8) != 0;
    } else {
        s.reverse = bg == 7 || (bg != 0 && (fg & 7) == 0);
        s.bold = (fg & 8) != 0;
    }
    return s;
}

TGlyph cellGlyph(uchar ch, bool utf8) {
    if (ch == 0x00 || ch == 0xFF) return {TGlyph::ascii, ' '};
    if (utf8) {
        const char32_t u = cp437ToUnicode(ch);
        // Never a control character, whatever the table says.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return {TGlyph::ascii, '?'};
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
