#pragma once
// What the curses backend's files share about the terminal itself: its
// terminfo strings and a write that does not stop half way.

#include <string>

// A terminfo string of the terminal curses has chosen, without its padding
// marks ("$<5>"); empty when the terminal has none.
std::string capability(const char* name);
// Writes all of bytes to fd, again after a signal; stops at an error (a
// terminal gone away is noticed by the next read).
void writeAll(int fd, const std::string& bytes);
