// Terminal colours and glyphs of screen cells.

#include <gtest/gtest.h>

#include <cstring>

#include "terminal/internal/terminal_cells.h"

namespace {

// The low four bits of an attribute are the foreground and the high four the background.
// Attributes and terminals number red and blue the other way round: in 0x1E the foreground 14 is 8
// + 6, and 6 (red and green) is 3 on a terminal, so yellow comes out as 11. With 0 colours both
// are -1, and only bold and reverse remain to tell cells apart.
TEST(TerminalCells, AttributesBecomeColoursAndVideoAttributes) {
    struct Case {
        uchar attr;
        int colors;
        TCellStyle style;
    };
    const Case cases[] = {
        {0x1F, 256, {15, tcBlue, false, false}},     // bright white on blue
        {0x1E, 16, {11, tcBlue, false, false}},      // yellow on blue
        {0x71, 16, {tcBlue, tcWhite, false, false}}, // blue on light gray
        {0xCF, 16, {15, 9, false, false}},           // bit 7: a bright background
        {0x30, 16, {tcBlack, tcCyan, false, false}},
        {0x1F, 8, {tcWhite, tcBlue, true, false}}, // eight colours: bold for bright
        {0x4E, 8, {tcYellow, tcRed, true, false}},
        {0xCF, 8, {tcWhite, tcRed, true, false}},     // and no bright background
        {0x60, 8, {tcBlack, tcYellow, false, false}}, // brown
        {0x07, 0, {-1, -1, false, false}},            // monochrome: normal
        {0x0F, 0, {-1, -1, true, false}},             // bright
        {0x70, 0, {-1, -1, false, true}},             // selection
        {0x7F, 0, {-1, -1, true, true}},
        {0x20, 0, {-1, -1, false, true}}, // black on a colour
        {0x1F, 0, {-1, -1, true, false}}, // light on dark: not reversed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellStyle(c.attr, c.colors), c.style)
            << std::hex << int(c.attr) << " " << std::dec << c.colors;
    }
    // Another model gives its colours, also with 8 (24 bits where COLORTERM asks).
    EXPECT_EQ(cellStyle(0x7F, 256, TColorModel::cube256), (TCellStyle{231, 248, false, false}));
    // The foreground 14 and the background 9 (1 plus bit 7) become RGB values marked with
    // directColor. Bold stays off although the colour count is 8, because the colour itself is
    // already bright.
    EXPECT_EQ(cellStyle(0x9E, 8, TColorModel::direct),
              (TCellStyle{directColor | 0xFFFF55, directColor | 0x5555FF, false,
                          false})); // bit 7: bright
}

TEST(TerminalCells, Utf8ShowsEveryByteAsAGlyphAndNeverAControlCharacter) {
    EXPECT_EQ(cellGlyph(0xC4, true), (TGlyph{TGlyph::unicode, U'\u2500'}));
    EXPECT_EQ(cellGlyph(0xB0, true), (TGlyph{TGlyph::unicode, U'\u2591'}));
    EXPECT_EQ(cellGlyph(0x01, true), (TGlyph{TGlyph::unicode, U'\u263A'}));
    EXPECT_EQ(cellGlyph(0x1B, true), (TGlyph{TGlyph::unicode, U'\u2190'}));
    EXPECT_EQ(cellGlyph(0x82, true), (TGlyph{TGlyph::unicode, U'\u00E9'}));
    EXPECT_EQ(cellGlyph('A', true), (TGlyph{TGlyph::unicode, U'A'}));
    EXPECT_EQ(cellGlyph(0x00, true).ch, U' ');
    // The whole byte range is swept because a control character sent to the terminal would act on
    // it instead of filling a cell. The excluded ranges are those below 0x20, and 0x7F to 0x9F.
    for (int b = 0; b < 256; ++b) {
        const char32_t u = cellGlyph(static_cast<uchar>(b), true).ch;
        EXPECT_TRUE(u >= 0x20 && !(u >= 0x7F && u < 0xA0)) << b;
    }
}

TEST(TerminalCells, WithoutUtf8LinesUseTheDrawingSetAndTheRestPlainAscii) {
    struct Case {
        uchar ch;
        TGlyph glyph;
    };
    // The letters are the VT100 drawing set's names, as curses uses them: q is a horizontal line,
    // x a vertical one, l, k, m and j the corners. The set has single lines only, so the double
    // 0xCD gives the same q as 0xC4. Accented letters fall back to their base letter, and a byte
    // with no likeness, such as 0x01, to a question mark.
    const Case cases[] = {
        {0xC4, {TGlyph::lineDrawing, 'q'}}, {0xCD, {TGlyph::lineDrawing, 'q'}},
        {0xB3, {TGlyph::lineDrawing, 'x'}}, {0xDA, {TGlyph::lineDrawing, 'l'}},
        {0xBB, {TGlyph::lineDrawing, 'k'}}, {0xC0, {TGlyph::lineDrawing, 'm'}},
        {0xD9, {TGlyph::lineDrawing, 'j'}}, {0xC3, {TGlyph::lineDrawing, 't'}},
        {0xB4, {TGlyph::lineDrawing, 'u'}}, {0xC5, {TGlyph::lineDrawing, 'n'}},
        {0xB1, {TGlyph::lineDrawing, 'a'}}, {0xDB, {TGlyph::lineDrawing, '0'}},
        {0x1E, {TGlyph::lineDrawing, '-'}}, {0x10, {TGlyph::lineDrawing, '+'}},
        {'A', {TGlyph::ascii, 'A'}},        {0x82, {TGlyph::ascii, 'e'}},
        {0x9A, {TGlyph::ascii, 'U'}},       {0xE1, {TGlyph::ascii, 'B'}},
        {0x01, {TGlyph::ascii, '?'}},       {0xFF, {TGlyph::ascii, ' '}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellGlyph(c.ch, false), c.glyph) << int(c.ch);
    // Covers the bytes the table leaves out: each must give either a character of the drawing set
    // or printable ASCII, so a unicode glyph fails here too.
    for (int b = 0; b < 256; ++b) {
        const TGlyph g = cellGlyph(static_cast<uchar>(b), false);
        if (g.kind == TGlyph::lineDrawing) {
            EXPECT_NE(std::strchr("qxlkmjtuwvnha0-.+,`~fgyz{}", static_cast<int>(g.ch)), nullptr)
                << b;
        } else {
            EXPECT_TRUE(g.kind == TGlyph::ascii && g.ch >= 0x20 && g.ch < 0x7F) << b;
        }
    }
}

} // namespace
