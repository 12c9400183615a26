/*
 * Builds the notice from two sentences, each wrapped on its own into one shared list, so the
 * second always starts on a new line.
 */
#include "terminal/internal/size_notice.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace {

// Wraps text at blanks to lines of at most width characters.
void wrapInto(std::vector<std::string>& lines, const std::string& text, std::size_t width) {
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // At width 4 a word of 10 characters gives two full pieces; the last 2 characters start
        // the next line, which later words may join.
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
}

} // namespace

std::vector<std::string> sizeNoticeLines(int columns, int minColumns, int minRows) {
    // At least 1: with width 0 the cutting loop in wrapInto would erase nothing and never end.
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> lines;
    wrapInto(lines,
             "Please enlarge the terminal to at least " + std::to_string(minColumns) +
                 " columns and " + std::to_string(minRows) + " rows.",
             width);
    wrapInto(lines, "Keys and clicks are discarded until then.", width);
    return lines;
}
