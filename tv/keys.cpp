/*
 * Converts between Alt key codes and characters by their position in keyboard-row strings, and
 * picks the marked letter out of a title. Both directions read the same tables, so an edit there
 * changes both.
 */
#include "tv/keys.h"

#include <cctype>
#include <string_view>

namespace {

// Letters by their PC scan code, row by row of the keyboard.
struct ScanRow {
    uchar firstScan;
    std::string_view letters;
};
constexpr ScanRow kLetterRows[] = {
    {0x10, "QWERTYUIOP"},
    {0x1E, "ASDFGHJKL"},
    {0x2C, "ZXCVBNM"},
};
// Alt-1 .. Alt-9, Alt-0 have scan codes of their own (0x78 .. 0x81).
constexpr uchar kAltDigitScan = 0x78;
constexpr std::string_view kAltDigits = "1234567890";

} // namespace

char getAltChar(ushort keyCode) {
    // A non-zero low byte means the key carries a character, so it is no Alt code.
    if ((keyCode & 0xFF) != 0) return 0;
    const uchar scan = static_cast<uchar>(keyCode >> 8);
    for (const ScanRow& row : kLetterRows) {
        if (scan >= row.firstScan && scan < row.firstScan + row.letters.size())
            return row.letters[scan - row.firstScan];
    }
    if (scan >= kAltDigitScan && scan < kAltDigitScan + kAltDigits.size())
        return kAltDigits[scan - kAltDigitScan];
    return 0;
}

ushort getAltCode(char c) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const ScanRow& row : kLetterRows) {
        const auto at = row.letters.find(up);
        // 'S' is at index 1 of the second row: 0x1E + 1 is 0x1F, giving 0x1F00.
        if (at != std::string_view::npos) return static_cast<ushort>((row.firstScan + at) << 8);
    }
    const auto at = kAltDigits.find(up);
    if (at != std::string_view::npos) return static_cast<ushort>((kAltDigitScan + at) << 8);
    return 0;
}

char hotKey(const char* title) {
    if (title == nullptr) return 0;
    for (const char* p = title; *p != '\0'; ++p) {
        if (*p == '~') {
            const unsigned char c = static_cast<unsigned char>(p[1]);
            // A first tilde that ends the title or is doubled gives no hot key; later ones are not
            // tried.
            if (c == 0 || c == '~') return 0;
            return static_cast<char>(std::toupper(c));
        }
    }
    return 0;
}
