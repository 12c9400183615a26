// The classic colours on each kind of terminal, and the contrast of every
// pair of the colour palette that draws text.

#include "tv/classic_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tv/palette.h"

namespace {

TEST(ClassicColors, EachModelSendsItsFormOfTheColour) {
    const struct {
        int color;
        int terminal, cube, direct;
    } cases[] = {
        // Curses numbers: black 0, red 1, yellow 3, blue 4, cyan 6, white 7.
        {0, 0, 16, 0x000000},    {1, 4, 19, 0x0000AA},  {3, 6, 37, 0x00AAAA},
        {4, 1, 124, 0xAA0000},   {6, 3, 130, 0xAA5500}, {7, 7, 248, 0xAAAAAA}, // grey ramp 168
        {8, 8, 240, 0x555555},   {9, 12, 63, 0x5555FF}, {14, 11, 227, 0xFFFF55},
        {15, 15, 231, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(emittedColor(c.color, TColorModel::terminal), c.terminal);
        EXPECT_EQ(emittedColor(c.color, TColorModel::cube256), c.cube);
        EXPECT_EQ(emittedColor(c.color, TColorModel::direct), directColor | c.direct);
    }
    EXPECT_EQ(directColorSequence(emittedColor(6, TColorModel::direct), false),
              "\033[38;2;170;85;0m");
    EXPECT_EQ(directColorSequence(emittedColor(6, TColorModel::direct), true),
              "\033[48;2;170;85;0m");
}

TEST(ClassicColors, TheModelFollowsTheTerminalAndTheSettings) {
    const struct {
        int colors;
        const char *colorTerm, *setting;
        TColorModel model;
    } cases[] = {
        {256, nullptr, nullptr, TColorModel::cube256},
        {256, "truecolor", nullptr, TColorModel::direct},
        {8, "24bit", nullptr, TColorModel::direct},
        {256, "yes", nullptr, TColorModel::cube256},
        {16, nullptr, nullptr, TColorModel::terminal},
        {256, "truecolor", "terminal", TColorModel::terminal},
        {0, "truecolor", nullptr, TColorModel::terminal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorModelFor(c.colors, c.colorTerm, c.setting), c.model) << c.colors;
}

// ---- contrast ---------------------------------------------------------------

// The web's accessibility guideline: relative luminance and contrast ratio.
double luminance(TRgb c) {
    const auto linear = [](uchar v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(TRgb a, TRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// xterm's own values of the colour numbers 0-15.
constexpr TRgb xtermDefault[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The colour a terminal shows for an emitted one, with xterm's palette.
TRgb shown(int emitted) {
    if ((emitted & directColor) != 0)
        return {static_cast<uchar>(emitted >> 16), static_cast<uchar>(emitted >> 8),
                static_cast<uchar>(emitted)};
    return emitted < 16 ? xtermDefault[emitted] : xterm256Rgb(emitted);
}

// The entries of the colour palette that draw text: menus and status line,
// window frames (their titles) and scrollers, the dialogs' frames, texts,
// labels, buttons, clusters, input lines, lists and info pane. Disabled
// items (inactive, as the guideline says), icons, scroll bars, shadows,
// dividers and the reserved entries draw none.
const std::vector<int> textEntries = {2,  4,  5,  7,  8,  9,  13, 14, 16, 17, 21, 22,
                                      24, 25, 29, 30, 32, 33, 37, 38, 39, 40, 41, 42,
                                      43, 45, 47, 48, 49, 50, 51, 57, 58, 59, 61};

// The text entries below 3:1 as drawn in that model on a 256-colour xterm.
std::vector<int> lowContrast(const TPalette& palette, TColorModel model) {
    std::vector<int> low;
    for (int entry : textEntries) {
        const uchar attr = palette[static_cast<std::size_t>(entry)];
        const int fg = emittedColor(attr & 0x0F, model);
        const int bg = emittedColor((attr >> 4 & 0x07) | (attr & 0x80 ? 8 : 0), model);
        if (contrast(shown(fg), shown(bg)) < 3.0) low.push_back(entry);
    }
    return low;
}

TEST(ClassicColors, EveryTextPairReadsAtThreeToOneIn256And24BitColour) {
    EXPECT_EQ(lowContrast(appPaletteColor(), TColorModel::cube256), std::vector<int>{});
    EXPECT_EQ(lowContrast(appPaletteColor(), TColorModel::direct), std::vector<int>{});
}

// The check finds what was wrong: the palette of before, in xterm's own 16
// colours, drew the dialogs' titles, lit labels and hot keys white or yellow
// on xterm's very light grey.
TEST(ClassicColors, TheOldPaletteInXtermsColoursFailsTheContrastCheck) {
    // clang-format off
    constexpr unsigned char before[appPaletteSize] = {
        0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24, 0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71,
        0x00, 0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00, 0x70, 0x7F, 0x7A, 0x13, 0x13,
        0x70, 0x7F, 0x00, 0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B,
        0x2F, 0x78, 0x2E, 0x70, 0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31,
        0x30, 0x2F, 0x3E, 0x31, 0x3F, 0x38, 0x00,
    };
    // clang-format on
    const TPalette old(reinterpret_cast<const char*>(before), sizeof before);
    const std::vector<int> low = lowContrast(old, TColorModel::terminal);
    for (int entry : {33, 39, 40}) // dialog title, lit label, label hot key
        EXPECT_NE(std::find(low.begin(), low.end(), entry), low.end()) << entry;
}

} // namespace
