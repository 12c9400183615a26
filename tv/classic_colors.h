#pragma once
// The sixteen classic colours of the screen (in the PC's order: black,
// blue, green, cyan, red, magenta, brown, light grey, then dark grey and the
// bright ones) and what a terminal is sent for each: its own colour number,
// the nearest entry of the 256-colour cube and grey ramp, or the exact
// value in 24-bit colour.

#include <string>

#include "tv/types.h"

struct TRgb {
    uchar r = 0, g = 0, b = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

enum class TColorModel : uchar {
    terminal, // the terminal's own palette: colour numbers 0-15
    cube256,  // the nearest of the 256-colour entries 16-255
    direct,   // the exact colour in 24 bits
};

// Marks an emitted colour that is given directly, 0xRRGGBB below it.
inline constexpr int directColor = 1 << 24;

TRgb classicRgb(int color); // color 0-15
// The standard value of a 256-colour entry from 16 (cube and grey ramp).
TRgb xterm256Rgb(int index);
// The entry of 16-255 nearest to rgb.
int nearest256(TRgb rgb);
// What a terminal is sent for a classic colour (0-15): a terminal colour
// number (terminal: the curses number 0-15; cube256: 16-255), or
// directColor | 0xRRGGBB.
int emittedColor(int color, TColorModel model);
// The SGR sequence that sets a directly given colour (emittedColor's
// directColor form) as the foreground or the background.
std::string directColorSequence(int emitted, bool background);
// The model for a terminal of `colors` colours: its own palette where
// BALLORUM_COLORS is "terminal" or it has fewer than 256 colours (or 8
// where COLORTERM asks for 24 bits); direct where COLORTERM is "truecolor"
// or "24bit"; otherwise cube256. Either variable may be null.
TColorModel colorModelFor(int colors, const char* colorTerm, const char* setting);
