#include "terminal/internal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// At any width the notice says all of it: no line is wider than the
// terminal, and the lines put together are the whole text.
TEST(SizeNotice, SaysTheWholeSizeAtAnyWidth) {
    const std::string whole = "Please enlarge the terminal to at least 80 columns and 24 rows. "
                              "Keys and clicks are discarded until then.";
    for (int width : {79, 40, 12, 8, 5, 1}) {
        std::string joined;
        for (const std::string& line : sizeNoticeLines(width, 80, 24)) {
            EXPECT_LE(static_cast<int>(line.size()), width) << line;
            joined += line;
        }
        EXPECT_EQ(withoutBlanks(joined), withoutBlanks(whole)) << width;
    }
    EXPECT_EQ(
        sizeNoticeLines(79, 80, 24),
        (std::vector<std::string>{"Please enlarge the terminal to at least 80 columns and 24 rows.",
                                  "Keys and clicks are discarded until then."}));
    EXPECT_EQ(sizeNoticeLines(5, 80, 24)[2], "enlar"); // "Pleas", "e", "enlar", ...
}

} // namespace
