#define NCURSES_WIDECHAR 1

#include "terminal/internal/curses_keys.h"

#include <curses.h>

#include <string>

std::optional<TCursesKey> cursesStandardKey(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        // xterm's numbering: F13-F24 are Shift-F1..F12, then Ctrl, Ctrl-Shift, Alt.
        const int n = code - KEY_F(1);
        static constexpr uchar mods[] = {0, tmShift, tmCtrl, tmCtrl | tmShift, tmAlt};
        return TCursesKey{static_cast<TermKey>(static_cast<int>(TermKey::f1) + n % 12),
                          mods[n / 12]};
    }
    switch (code) {
    case KEY_UP:
        return TCursesKey{TermKey::up, 0};
    case KEY_DOWN:
        return TCursesKey{TermKey::down, 0};
    case KEY_LEFT:
        return TCursesKey{TermKey::left, 0};
    case KEY_RIGHT:
        return TCursesKey{TermKey::right, 0};
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
        return TCursesKey{TermKey::home, 0};
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
        return TCursesKey{TermKey::end, 0};
    case KEY_PPAGE:
    case KEY_A3:
        return TCursesKey{TermKey::pgUp, 0};
    case KEY_NPAGE:
    case KEY_C3:
        return TCursesKey{TermKey::pgDn, 0};
    case KEY_IC:
        return TCursesKey{TermKey::ins, 0};
    case KEY_DC:
        return TCursesKey{TermKey::del, 0};
    case KEY_SR:
        return TCursesKey{TermKey::up, tmShift};
    case KEY_SF:
        return TCursesKey{TermKey::down, tmShift};
    case KEY_SLEFT:
        return TCursesKey{TermKey::left, tmShift};
    case KEY_SRIGHT:
        return TCursesKey{TermKey::right, tmShift};
    case KEY_SHOME:
        return TCursesKey{TermKey::home, tmShift};
    case KEY_SEND:
        return TCursesKey{TermKey::end, tmShift};
    case KEY_SPREVIOUS:
        return TCursesKey{TermKey::pgUp, tmShift};
    case KEY_SNEXT:
        return TCursesKey{TermKey::pgDn, tmShift};
    case KEY_SIC:
        return TCursesKey{TermKey::ins, tmShift};
    case KEY_SDC:
        return TCursesKey{TermKey::del, tmShift};
    case KEY_BTAB:
        return TCursesKey{TermKey::backTab, 0};
    case KEY_ENTER:
        return TCursesKey{TermKey::enter, 0};
    case KEY_BACKSPACE:
        return TCursesKey{TermKey::backspace, 0};
    default:
        return std::nullopt;
    }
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
            if (s == nullptr || s == reinterpret_cast<const char*>(-1)) continue;
            const int code = key_defined(s);
            if (code > 0) keys[code] = TCursesKey{b.key, static_cast<uchar>(m - 1)};
        }
    }
    return keys;
}
