#pragma once
// The notice a terminal smaller than the program's screen shows instead of
// the program: the size it needs, in full at any width (words wrap, a word
// wider than the terminal is cut into pieces), and that input waits.

#include <string>
#include <vector>

// The notice's lines for a terminal of the given width.
std::vector<std::string> sizeNoticeLines(int columns, int minColumns, int minRows);
