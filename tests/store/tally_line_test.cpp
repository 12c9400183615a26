/*
 * Tests the text line shown for one entry of an issue's tally and the order in which such lines
 * are listed. A zero-based index becomes a number starting at 1, and the kind of issue decides the
 * column of the value. The order test compares the numbers handed out by forEachInLineOrder with a
 * real sort of the finished lines.
 */
#include "store/tally_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/elect_records.h"

namespace {

TEST(TallyLineTest, ColumnsByKindAndValue) {
    struct Case {
        std::size_t index;
        std::string_view name;
        std::int16_t value;
        std::uint16_t kind;
        const char* line;
    };
    // A yes/no value below zero shows its size in the second column, so -32768 becomes 32768,
    // which a 16-bit integer cannot hold. Names are cut to 24 characters or at a NUL, and a number
    // above 999 pushes the rest to the right.
    const Case cases[] = {
        {0, "Joan", 1, store::kindYesNo, "  1 Joan                     1"},
        {1, "Joan", 0, store::kindYesNo, "  2 Joan                     0"},
        {9, "Joan", -1, store::kindYesNo, " 10 Joan                              1"},
        {998, "Joan", 17, store::kindSelection, "999 Joan                      17"},
        {999, "Joan", 3, store::kindSelection, "1000 Joan                      3"},
        {0, "A name of exactly 25 char", 1, store::kindYesNo, "  1 A name of exactly 25 cha 1"},
        {41, "Neg", -32768, store::kindSelection, " 42 Neg                       -32768"},
        {65535, "Nay", -32768, store::kindYesNo, "65536 Nay                               32768"},
        {2, std::string_view("Nul\0after", 9), 1, store::kindYesNo,
         "  3 Nul                      1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::tallyLine(c.index, c.name, c.value, c.kind), c.line) << c.line;
    // For at 29, Against at 38, Choice at 30.
    EXPECT_EQ(store::tallyLine(0, "x", 1, store::kindYesNo).find('1', 4), 29u);
    // The search starts at 4 because the line number is itself a 1.
    EXPECT_EQ(store::tallyLine(0, "x", -1, store::kindYesNo).find('1', 4), 38u);
    EXPECT_EQ(store::tallyLine(0, "x", 4, store::kindSelection).find('4', 4), 30u);
}

// The order the numbers give is the order of the lines' texts, over every
// width of number.
TEST(TallyLineTest, LineOrderIsTheTextOrder) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{7}, std::size_t{1000}, std::size_t{12345}}) {
        std::vector<std::string> expected, ordered;
        for (std::size_t i = 0; i < count; ++i)
            expected.push_back(store::tallyLine(i, "Ann", 1, store::kindYesNo));
        std::sort(expected.begin(), expected.end());
        // The callback gets numbers from 1, hence the minus 1. As text, 1000 follows 100 and comes
        // before 101, because a space sorts before a digit.
        store::forEachInLineOrder(count, [&](std::size_t number) {
            ordered.push_back(store::tallyLine(number - 1, "Ann", 1, store::kindYesNo));
        });
        EXPECT_EQ(ordered, expected) << count;
    }
}

} // namespace
