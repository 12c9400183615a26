// The classic colours and their forms on 16-colour, 256-colour and 24-bit
// terminals.

#include "tv/classic_colors.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr TRgb classic[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The PC's colour order in curses numbers (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr short pcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The six levels of each axis of the 256-colour cube.
constexpr uchar cubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The uchar operands promote to int, so a negative difference squares correctly; the largest sum,
// 3 * 255 * 255 = 195075, fits easily.
int distance(TRgb a, TRgb b) {
    const auto d = [](uchar x, uchar y) { return (x - y) * (x - y); };
    return d(a.r, b.r) + d(a.g, b.g) + d(a.b, b.b);
}

} // namespace

TRgb classicRgb(int color) {
    return classic[color & 15];
}

// The index must be at least 16, since a smaller one makes cube negative and with it the array
// subscripts. Entry 67 gives cube 51, in base six 1, 2, 3, hence {95, 135, 175}; entry 240 is the
// grey level 88.
TRgb xterm256Rgb(int index) {
    if (index >= 232) {
        const auto level = static_cast<uchar>(8 + 10 * (index - 232));
        return {level, level, level};
    }
    const int cube = index - 16;
    return {cubeLevels[cube / 36 % 6], cubeLevels[cube / 6 % 6], cubeLevels[cube % 6]};
}

int nearest256(TRgb rgb) {
    int best = 16;
    // The strict comparison keeps the lowest index on a tie. Dark grey (85, 85, 85) ends at 240,
    // whose distance is 27 against 300 for the cube's (95, 95, 95).
    for (int index = 17; index < 256; ++index)
        if (distance(xterm256Rgb(index), rgb) < distance(xterm256Rgb(best), rgb)) best = index;
    return best;
}

int emittedColor(int color, TColorModel model) {
    const TRgb rgb = classicRgb(color);
    switch (model) {
    case TColorModel::cube256: {
        // Every cell's colours pass here: the sixteen answers are found once.
        static const std::array<int, 16> nearest = [] {
            std::array<int, 16> found{};
            for (int c = 0; c < 16; ++c)
                found[static_cast<std::size_t>(c)] = nearest256(classicRgb(c));
            return found;
        }();
        return nearest[static_cast<std::size_t>(color & 15)];
    }
    case TColorModel::direct:
        // The marker bit keeps even black apart from the colour numbers 0-255; brown becomes
        // 0x1AA5500.
        return directColor | rgb.r << 16 | rgb.g << 8 | rgb.b;
    case TColorModel::terminal:
        break;
    }
    // Only the low three bits are reordered, the bright bit stays: blue 1 becomes 4 and bright
    // blue 9 becomes 12.
    return pcToCurses[color & 7] + (color & 8);
}

std::string directColorSequence(int emitted, bool background) {
    char sequence[32];
    // Masking each byte also drops the directColor bit above red.
    std::snprintf(sequence, sizeof sequence, "\033[%d;2;%d;%d;%dm", background ? 48 : 38,
                  emitted >> 16 & 0xFF, emitted >> 8 & 0xFF, emitted & 0xFF);
    return sequence;
}

TColorModel colorModelFor(int colors, const char* colorTerm, const char* setting) {
    const auto is = [](const char* value, const char* text) {
        return value != nullptr && std::strcmp(value, text) == 0;
    };
    // The setting is tested first, so it overrides whatever colorTerm asks for.
    if (is(setting, "terminal") || colors < 8) return TColorModel::terminal;
    if (is(colorTerm, "truecolor") || is(colorTerm, "24bit")) return TColorModel::direct;
    return colors >= 256 ? TColorModel::cube256 : TColorModel::terminal;
}
