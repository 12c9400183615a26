#pragma once
// Whole-screen checks for UI tests. The expected text is the screen as a
// user sees it, one row a line; a leading newline, the blanks that end a row
// and the empty rows at the end do not count. On failure the message shows
// both screens and, row by row, where they differ.
//
//   screen.key(kbAltS).text("f");
//   runUntilInputEnds();
//   EXPECT_SCREEN_AT(screen, TRect(4, 2, 68, 5), R"(
//   ╔═[■]════════════════ System Configuration ════════════════════╗
//   ║                                                              ║
//   ║    Options                                                   ║)");
//
// (the rows start in the first column of the source file). EXPECT_SCREEN
// compares the whole screen; ASSERT_SCREEN and ASSERT_SCREEN_AT stop the test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "terminal/test_screen.h"
#include "tv/types.h"

namespace test_support {

// The rows of a screen text as compared: a leading newline dropped, every
// row's trailing blanks cut, trailing empty rows dropped.
std::vector<std::string> screenRows(std::string_view text);

// The expected and the actual rows side by side with the differing rows
// marked; firstRow numbers the rows as on the screen.
std::string screenDifference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual, int firstRow);

// Whether the rows of screen inside area (columns a.x to b.x - 1, rows a.y to
// b.y - 1) show expected.
::testing::AssertionResult screenAreaShows(const char* screenExpr, const char* areaExpr,
                                           const char* expectedExpr, const TTestScreen& screen,
                                           const TRect& area, std::string_view expected);

// Whether the whole screen shows expected.
::testing::AssertionResult screenShows(const char* screenExpr, const char* expectedExpr,
                                       const TTestScreen& screen, std::string_view expected);

} // namespace test_support

#define EXPECT_SCREEN(screen, expected)                                                            \
    EXPECT_PRED_FORMAT2(::test_support::screenShows, screen, expected)
#define ASSERT_SCREEN(screen, expected)                                                            \
    ASSERT_PRED_FORMAT2(::test_support::screenShows, screen, expected)
#define EXPECT_SCREEN_AT(screen, area, expected)                                                   \
    EXPECT_PRED_FORMAT3(::test_support::screenAreaShows, screen, area, expected)
#define ASSERT_SCREEN_AT(screen, area, expected)                                                   \
    ASSERT_PRED_FORMAT3(::test_support::screenAreaShows, screen, area, expected)
