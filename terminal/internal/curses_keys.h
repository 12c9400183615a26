#pragma once
// The key codes curses decodes, as the terminal keys they name. Only the
// terminal backend uses these; they need curses set up (a terminal chosen).

#include <map>
#include <optional>

#include "terminal/internal/terminal_keys.h"

struct TCursesKey {
    TermKey key;
    uchar modifiers;
};

// A key of curses' standard codes (KEY_UP, KEY_F(13), ...), or none.
std::optional<TCursesKey> cursesStandardKey(int code);
// Modified cursor keys that curses knows by their extended names (kLFT5 is
// Ctrl-Left), where the terminal description has them: by their codes.
std::map<int, TCursesKey> cursesExtendedKeys();
