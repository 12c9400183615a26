#include "tv/palette.h"

namespace {

// The 63 entries of the application palette, 1-based in use:
//  1       desktop background
//  2-7     menus and status line: normal, disabled, shortcut,
//          selected, selected disabled, selected shortcut
//  8-15    blue window, 16-23 cyan window, 24-31 gray window: frame passive,
//          frame active, frame icon, scroll bar page, scroll bar controls,
//          scroller normal, scroller selected, reserved
//  32-63   dialog: frame passive, active, icon; scroll bar page, controls;
//          static text; label normal, highlight, shortcut; button normal,
//          default, selected, disabled, shortcut, shadow; cluster normal,
//          selected, shortcut; input normal, selected, arrows; four
//          reserved; list normal, focused, selected, divider; info pane;
//          cluster disabled; reserved
//
// Every pair that draws text reads at 3:1 or better in the classic colours
// and in their nearest 256 colours (the web's contrast ratio; disabled
// items, as inactive, excepted): on light grey only black, blue and red do,
// on cyan and green black and blue. So titles on grey are black, a label lit
// by its link blue, hot keys red on grey and blue on cyan and green; a
// focused list row, cluster item or selected text is black on green, and a
// focused button white on blue.
// clang-format off
constexpr unsigned char kColor[63] = {
    0x71,                                           // desktop
    0x70, 0x78, 0x74, 0x20, 0x28, 0x21,             // menus
    0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00, // blue window
    0x30, 0x30, 0x3A, 0x13, 0x13, 0x30, 0x21, 0x00, // cyan window
    0x70, 0x70, 0x7A, 0x13, 0x13, 0x70, 0x71, 0x00, // gray window
    0x70, 0x70, 0x7A, 0x13, 0x13, 0x70,             // dialog frame, scroll bar, static text
    0x70, 0x71, 0x74,                               // label
    0x20, 0x21, 0x1F, 0x78, 0x21, 0x70,             // button
    0x30, 0x20, 0x31,                               // cluster
    0x1F, 0x20, 0x1A,                               // input line
    0x20, 0x72, 0x31, 0x31,                         // reserved
    0x30, 0x20, 0x31, 0x31,                         // list viewer
    0x30, 0x38, 0x00,                               // info pane, cluster disabled, reserved
};
// clang-format on

// Black and white: gray scale only; selection in reverse, hot keys bright.
// clang-format off
constexpr unsigned char kBlackWhite[63] = {
    0x70,
    0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F,
    0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
    0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
    0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07, 0x00,
    0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70,
    0x70, 0x7F, 0x7F,
    0x07, 0x0F, 0x0F, 0x78, 0x0F, 0x78,
    0x07, 0x0F, 0x0F,
    0x07, 0x70, 0x07,
    0x70, 0x70, 0x07, 0x07,
    0x07, 0x70, 0x0F, 0x07,
    0x0F, 0x78, 0x00,
};
// clang-format on

// Monochrome: normal, bright, reverse and underline (0x01) only.
// clang-format off
constexpr unsigned char kMonochrome[63] = {
    0x70,
    0x70, 0x70, 0x7F, 0x07, 0x07, 0x0F,
    0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
    0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x00,
    0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07, 0x00,
    0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70,
    0x70, 0x7F, 0x7F,
    0x07, 0x0F, 0x0F, 0x70, 0x0F, 0x70,
    0x07, 0x0F, 0x0F,
    0x0F, 0x70, 0x07,
    0x70, 0x70, 0x07, 0x07,
    0x07, 0x70, 0x0F, 0x07,
    0x0F, 0x07, 0x00,
};
// clang-format on

TPalette makePalette(const unsigned char (&entries)[63]) {
    return TPalette(reinterpret_cast<const char*>(entries), sizeof entries);
}

} // namespace

const TPalette& appPaletteColor() {
    static const TPalette palette = makePalette(kColor);
    return palette;
}

const TPalette& appPaletteBlackWhite() {
    static const TPalette palette = makePalette(kBlackWhite);
    return palette;
}

const TPalette& appPaletteMonochrome() {
    static const TPalette palette = makePalette(kMonochrome);
    return palette;
}
