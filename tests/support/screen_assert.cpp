/*
 * Compares part of a terminal screen with expected text and explains a mismatch. Both sides pass
 * through the same normalisation into rows, so blanks that end a row and empty rows at the end
 * cannot cause a failure. Equal rows give a success; otherwise the message lists both sides and
 * then each differing pair with a caret. The whole-screen check is the area check on a rectangle
 * covering the screen.
 */
#include "tests/support/screen_assert.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace test_support {

namespace {

std::string cutTrailingBlanks(std::string row) {
    while (!row.empty() && (row.back() == ' ' || row.back() == '\r'))
        row.pop_back();
    return row;
}

// The bytes of the UTF-8 code point that begins with lead.
std::size_t codePointLength(char lead) {
    // Where char is signed, a lead byte such as 0xE2 is negative and would fail all three
    // comparisons, counting as one byte.
    const auto c = static_cast<unsigned char>(lead);
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// The column of the first code point where the rows differ (the frames are
// UTF-8, so columns are code points, not bytes).
std::size_t firstDifferingColumn(const std::string& a, const std::string& b) {
    std::size_t column = 0;
    // The column grows by one per code point while i moves by its bytes: "║ Cx" and "║ Cy" differ
    // at byte 5 but column 3. When one row is a prefix of the other, the result is the shorter
    // row's length.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++column) {
        const std::size_t length = codePointLength(a[i]);
        if (a.compare(i, length, b, i, length) != 0) break;
        i += length;
    }
    return column;
}

const std::string& rowOrEmpty(const std::vector<std::string>& rows, std::size_t i) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return i < rows.size() ? rows[i] : none;
}

void listRows(std::ostringstream& out, const char* heading, const std::vector<std::string>& rows,
              const std::vector<std::string>& other, int firstRow) {
    out << heading << '\n';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool differs = rows[i] != rowOrEmpty(other, i);
        out << (differs ? " * " : "   ");
        // The width holds for the next output only, so it is set again for every row.
        out.width(3);
        out << firstRow + static_cast<int>(i) << " |" << rows[i] << '\n';
    }
}

} // namespace

std::vector<std::string> screenRows(std::string_view text) {
    // Just one newline goes, the one after the opening of a raw literal; a second one stands for
    // an empty first row.
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    std::vector<std::string> rows;
    std::size_t start = 0;
    // With <=, the piece after the last newline, even an empty one, is still a row. At the last
    // piece end is text.size(), so start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        rows.push_back(cutTrailingBlanks(std::string(text.substr(start, end - start))));
        start = end + 1;
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

std::string screenDifference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual, int firstRow) {
    std::ostringstream out;
    listRows(out, "Expected screen (* marks a row that differs):", expected, actual, firstRow);
    listRows(out, "Actual screen:", actual, expected, firstRow);
    out << "Differences (- expected, + actual, ^ the first differing column):\n";
    const std::size_t count = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& want = rowOrEmpty(expected, i);
        const std::string& got = rowOrEmpty(actual, i);
        if (want == got) continue;
        out << "   ";
        out.width(3);
        out << firstRow + static_cast<int>(i) << " -|" << want << '\n';
        out << "       +|" << got << '\n';
        // The nine blanks match the nine characters before the row text in the two lines above,
        // which puts the caret under the differing column.
        out << "         " << std::string(firstDifferingColumn(want, got), ' ') << "^\n";
    }
    return out.str();
}

::testing::AssertionResult screenAreaShows(const char* screenExpr, const char* areaExpr,
                                           const char* expectedExpr, const TTestScreen& screen,
                                           const TRect& area, std::string_view expected) {
    const std::vector<std::string> want = screenRows(expected);
    const std::vector<std::string> got =
        screenRows(screen.region(area.a.x, area.a.y, area.b.x, area.b.y));
    if (want == got) return ::testing::AssertionSuccess();
    // A literal is listed below anyway; only a name says more than it.
    const std::string_view wanted(expectedExpr);
    // The macros pass the argument's source text, so a literal shows up by its opening quote or R
    // prefix.
    const bool literal = wanted.starts_with("R\"") || wanted.starts_with("\"");
    return ::testing::AssertionFailure()
           << screenExpr << " inside " << areaExpr << " (columns " << area.a.x << " to "
           << area.b.x - 1 << ", rows " << area.a.y << " to " << area.b.y - 1 << ") does not show "
           << (literal ? "the expected rows" : expectedExpr) << ".\n"
           << screenDifference(want, got, area.a.y);
}

::testing::AssertionResult screenShows(const char* screenExpr, const char* expectedExpr,
                                       const TTestScreen& screen, std::string_view expected) {
    const TPoint size = screen.size();
    return screenAreaShows(screenExpr, "the whole screen", expectedExpr, screen,
                           TRect(0, 0, size.x, size.y), expected);
}

} // namespace test_support
