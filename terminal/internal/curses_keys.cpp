// Turns key codes from curses into a terminal key plus modifier bits, in two independent ways.
// Codes fixed by curses.h are answered one at a time, by arithmetic for function keys and by table
// for the rest. Codes that curses assigns at run time to extended names are gathered into a map
// instead, by asking terminfo for each name's string and curses for that string's code. The map
// holds only for the terminal in use when it was built.
#define NCURSES_WIDECHAR 1

#include "terminal/internal/curses_keys.h"

#include <curses.h>

#include <string>

namespace {

// curses' standard key codes and the terminal keys they name; the keypad's
// corner keys (A1, C3, ...) and the VT keypad's Find and Select as the keys
// in their places.
struct CursesCode {
    int code;
    TCursesKey key;
};
constexpr CursesCode standardKeys[] = {
    {KEY_UP, {TermKey::up, 0}},
    {KEY_DOWN, {TermKey::down, 0}},
    {KEY_LEFT, {TermKey::left, 0}},
    {KEY_RIGHT, {TermKey::right, 0}},
    {KEY_HOME, {TermKey::home, 0}},
    {KEY_A1, {TermKey::home, 0}},
    {KEY_FIND, {TermKey::home, 0}},
    {KEY_END, {TermKey::end, 0}},
    {KEY_C1, {TermKey::end, 0}},
    {KEY_SELECT, {TermKey::end, 0}},
    {KEY_PPAGE, {TermKey::pgUp, 0}},
    {KEY_A3, {TermKey::pgUp, 0}},
    {KEY_NPAGE, {TermKey::pgDn, 0}},
    {KEY_C3, {TermKey::pgDn, 0}},
    {KEY_IC, {TermKey::ins, 0}},
    {KEY_DC, {TermKey::del, 0}},
    {KEY_SR, {TermKey::up, tmShift}},
    {KEY_SF, {TermKey::down, tmShift}},
    {KEY_SLEFT, {TermKey::left, tmShift}},
    {KEY_SRIGHT, {TermKey::right, tmShift}},
    {KEY_SHOME, {TermKey::home, tmShift}},
    {KEY_SEND, {TermKey::end, tmShift}},
    {KEY_SPREVIOUS, {TermKey::pgUp, tmShift}},
    {KEY_SNEXT, {TermKey::pgDn, tmShift}},
    {KEY_SIC, {TermKey::ins, tmShift}},
    {KEY_SDC, {TermKey::del, tmShift}},
    {KEY_BTAB, {TermKey::backTab, 0}},
    {KEY_ENTER, {TermKey::enter, 0}},
    {KEY_BACKSPACE, {TermKey::backspace, 0}},
};

} // namespace

std::optional<TCursesKey> cursesStandardKey(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        // xterm's numbering: F13-F24 are Shift-F1..F12, then Ctrl, Ctrl-Shift, Alt.
        const int n = code - KEY_F(1);
        // One entry per block of twelve, so the bound of 60 above keeps the index within 0..4.
        // KEY_F(13) has n = 12: key F1, entry 1, Shift. This needs f1 to f12 to be consecutive in
        // TermKey.
        static constexpr uchar mods[] = {0, tmShift, tmCtrl, tmCtrl | tmShift, tmAlt};
        return TCursesKey{static_cast<TermKey>(static_cast<int>(TermKey::f1) + n % 12),
                          mods[n / 12]};
    }
    for (const CursesCode& k : standardKeys) {
        if (k.code == code) return k.key;
    }
    return std::nullopt;
}

std::map<int, TCursesKey> cursesExtendedKeys() {
    static constexpr struct {
        const char* base;
        TermKey key;
    } bases[] = {{"kUP", TermKey::up},     {"kDN", TermKey::down},  {"kLFT", TermKey::left},
                 {"kRIT", TermKey::right}, {"kHOM", TermKey::home}, {"kEND", TermKey::end},
                 {"kPRV", TermKey::pgUp},  {"kNXT", TermKey::pgDn}, {"kIC", TermKey::ins},
                 {"kDC", TermKey::del}};
    std::map<int, TCursesKey> keys;
    for (const auto& b : bases) {
        // xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl, ... (bits plus one).
        for (int m = 2; m <= 8; ++m) {
            const std::string name = std::string(b.base) + std::to_string(m);
            const char* s = tigetstr(name.c_str());
            // tigetstr answers null for an absent capability and -1 for a name that is not a
            // string capability; neither may reach key_defined.
            if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
            const int code = key_defined(s);
            // Zero means no key has this string, negative that it conflicts with a longer one. m -
            // 1 is used directly as the tm bits: kLFT5 gives 4, Ctrl.
            if (code > 0) keys[code] = TCursesKey{b.key, static_cast<uchar>(m - 1)};
        }
    }
    return keys;
}
