#pragma once
// How a screen cell (CP437 byte, attribute byte) is shown on a terminal,
// without curses: the colours and video attributes of an attribute byte, and
// the glyph of a byte in a UTF-8 terminal or in a plain one with the
// line-drawing set.

#include "tv/classic_colors.h"
#include "tv/draw_buffer.h"
#include "tv/types.h"

// Curses colour numbers (the same in every curses): black, red, green,
// yellow, blue, magenta, cyan, white.
enum : short {
    tcBlack = 0,
    tcRed = 1,
    tcGreen = 2,
    tcYellow = 3,
    tcBlue = 4,
    tcMagenta = 5,
    tcCyan = 6,
    tcWhite = 7
};

struct TCellStyle {
    // Emitted colours (emittedColor: a terminal colour number, or a direct
    // one); -1 on a terminal without colours.
    int fg = -1, bg = -1;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

// The style of an attribute byte (foreground in the low nibble, background in
// bits 4-6, bit 7 a bright background). colors is the number of colours the
// terminal has: 16 or more gives bright colours 8-15; 8 gives bright
// foregrounds as bold; fewer (or none) is monochrome: reverse video for a
// light background or black text on a coloured one, bold for bright text.
// With 8 colours or more, a model other than the terminal's own palette
// gives every colour in that model.
TCellStyle cellStyle(uchar attr, int colors, TColorModel model = TColorModel::terminal);

struct TGlyph {
    enum Kind : uchar { unicode, lineDrawing, ascii } kind = ascii;
    // unicode: the character; lineDrawing: the VT100 line-drawing letter
    // (curses' ACS_ letters: 'q' horizontal, 'x' vertical, 'l' upper left
    // corner, ...); ascii: a plain character.
    char32_t ch = ' ';
    friend bool operator==(const TGlyph&, const TGlyph&) = default;
};

// The glyph of a CP437 byte. In UTF-8 every byte shows its own glyph (also
// 0x00-0x1F, so no stored byte reaches the terminal as a control
// character; 0x00 and 0xFF show as blanks). Otherwise line and block
// characters use the line-drawing set and the rest of the upper half shows
// as a close ASCII character or '?'.
TGlyph cellGlyph(uchar ch, bool utf8);
// The glyph of a cell: its character beyond code page 437 where it has one
// (in UTF-8, as it is; elsewhere '?'), else that of its byte.
TGlyph cellGlyph(const TScreenCell& cell, bool utf8);
