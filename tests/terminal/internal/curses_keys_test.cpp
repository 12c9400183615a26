// curses' standard key codes as terminal keys (no terminal needed).

#define NCURSES_WIDECHAR 1

#include <gtest/gtest.h>

#include <curses.h>

#include "terminal/internal/curses_keys.h"

namespace {

// Function keys come in groups of twelve, one group per modifier: 24 is 12 + 12, Shift+F12; 27 is
// 24 + 3, Ctrl+F3; 49 is 48 + 1, Alt+F1.
TEST(CursesKeys, StandardCodesNameTheirKeys) {
    struct Case {
        int code;
        TermKey key;
        uchar mods;
    };
    const Case cases[] = {
        {KEY_UP, TermKey::up, 0},         {KEY_A1, TermKey::home, 0},
        {KEY_C3, TermKey::pgDn, 0},       {KEY_SDC, TermKey::del, tmShift},
        {KEY_BTAB, TermKey::backTab, 0},  {KEY_BACKSPACE, TermKey::backspace, 0},
        {KEY_F(1), TermKey::f1, 0},       {KEY_F(24), TermKey::f12, tmShift},
        {KEY_F(27), TermKey::f3, tmCtrl}, {KEY_F(49), TermKey::f1, tmAlt},
        {KEY_F(60), TermKey::f12, tmAlt},
    };
    for (const Case& c : cases) {
        const std::optional<TCursesKey> k = cursesStandardKey(c.code);
        // An ASSERT, since the lines below dereference k.
        ASSERT_TRUE(k) << c.code;
        EXPECT_EQ(k->key, c.key) << c.code;
        EXPECT_EQ(k->modifiers, c.mods) << c.code;
    }
    // No key is named for a plain character, for the first code past the Alt group, or for a mouse
    // report.
    EXPECT_FALSE(cursesStandardKey('a'));
    EXPECT_FALSE(cursesStandardKey(KEY_F(61)));
    EXPECT_FALSE(cursesStandardKey(KEY_MOUSE));
}

} // namespace
