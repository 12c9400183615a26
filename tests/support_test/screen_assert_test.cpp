/*
 * Checks the screen comparison against a small in-memory terminal filled with CP437 bytes, while
 * the expected texts are UTF-8. Passing cases go through the EXPECT macros. Failing cases call the
 * functions behind them directly, with made-up expression texts, so that the result and its
 * message can be examined without failing the test.
 */
#include "tests/support/screen_assert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/test_screen.h"
#include "tv/draw_buffer.h"

namespace {

// A 12 by 4 screen showing rows (CP437 bytes), blank elsewhere.
struct SmallScreen {
    explicit SmallScreen(const std::vector<std::string>& rows) {
        std::vector<TScreenCell> cells(12 * 4);
        // Cells lie row after row, 12 to a row, so the rows given must be at most 4 and no longer
        // than 12 bytes: a longer one would run on into the next.
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                cells[y * 12 + x].ch = static_cast<uchar>(rows[y][x]);
        screen.show(cells);
    }
    TTestScreen screen{12, 4};
};

TEST(ScreenRows, IgnoreTheLeadingNewlineTrailingBlanksAndEmptyRowsAtTheEnd) {
    // After the first newline is dropped, six rows remain; the last three are empty once cut and
    // go, while the empty one between " ab" and " c" stays.
    EXPECT_EQ(test_support::screenRows("\n ab  \n\n c\n   \n\n"),
              (std::vector<std::string>{" ab", "", " c"}));
    EXPECT_EQ(test_support::screenRows(""), std::vector<std::string>{});
}

TEST(ScreenAssert, PassesOnTheSameRowsWhateverTheirTrailingBlanks) {
    const SmallScreen small({"\xC9\xCD Hi \xCD\xBB", "\xBA  x     \xBA"});
    EXPECT_SCREEN(small.screen, R"(
╔═ Hi ═╗
║  x     ║   
)");
    // The right and bottom edges are exclusive: columns 3 and 4 of rows 0 and 1 hold "Hi" and "x
    // ", whose blank is cut.
    EXPECT_SCREEN_AT(small.screen, TRect(3, 0, 5, 2), R"(
Hi
x)");
}

TEST(ScreenAssert, FailureShowsBothScreensAndMarksWhereTheyDiffer) {
    const SmallScreen small({"\xBA Ann \xBA", "\xBA Bob \xBA", "\xBA Cy  \xBA"});
    // The area starts at row 1, which leaves Ann out and shows that rows are numbered from the
    // screen's top. Row 3 of the screen is blank, so the actual side has two rows against three
    // expected.
    const auto result = test_support::screenAreaShows("screen", "area", "want", small.screen,
                                                      TRect(0, 1, 12, 4), "║ Bob ║\n║ Cx  ║\n║");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("screen inside area (columns 0 to 11, rows 1 to 3) does not show "
                           "want."),
              std::string::npos)
        << message;
    // Both screens numbered as on the terminal, the differing rows starred.
    EXPECT_NE(message.find("Expected screen (* marks a row that differs):\n"
                           "     1 |║ Bob ║\n"
                           " *   2 |║ Cx  ║\n"
                           " *   3 |║\n"
                           "Actual screen:\n"
                           "     1 |║ Bob ║\n"
                           " *   2 |║ Cy  ║\n"),
              std::string::npos)
        << message;
    // Each differing row as expected and actual, with a caret under the
    // first differing column (counted in characters, not UTF-8 bytes).
    EXPECT_NE(message.find("     2 -|║ Cx  ║\n"
                           "       +|║ Cy  ║\n"
                           "            ^\n"
                           "     3 -|║\n"
                           "       +|\n"
                           "         ^\n"),
              std::string::npos)
        << message;
}

TEST(ScreenAssert, ARowMissingFromEitherSideIsADifference) {
    const SmallScreen small({"one", "two"});
    // Once a missing row, once one too many; the third check has only an extra empty row at the
    // end, which does not count.
    EXPECT_FALSE(test_support::screenShows("s", "e", small.screen, "one"));
    EXPECT_FALSE(test_support::screenShows("s", "e", small.screen, "one\ntwo\nthree"));
    EXPECT_TRUE(test_support::screenShows("s", "e", small.screen, "one\ntwo\n\n"));
    // A literal is not repeated in the heading: the listing shows it.
    const auto literal = test_support::screenShows("s", "R\"(\none)\"", small.screen, "one");
    EXPECT_NE(std::string(literal.message()).find("does not show the expected rows."),
              std::string::npos)
        << literal.message();
}

} // namespace
