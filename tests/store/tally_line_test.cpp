#include "store/tally_line.h"

#include <gtest/gtest.h>

#include "store/elect_records.h"

namespace {

TEST(TallyLineTest, ColumnsByKindAndValue) {
    struct Case {
        std::size_t index;
        const char* name;
        std::int16_t value;
        std::uint16_t kind;
        const char* line;
    };
    const Case cases[] = {
        {0, "Joan", 1, store::kindYesNo, "  1 Joan                     1"},
        {1, "Joan", 0, store::kindYesNo, "  2 Joan                     0"},
        {9, "Joan", -1, store::kindYesNo, " 10 Joan                              1"},
        {998, "Joan", 17, store::kindSelection, "999 Joan                      17"},
        {999, "Joan", 3, store::kindSelection, "1000 Joan                      3"},
        {0, "A name of exactly 25 char", 1, store::kindYesNo, "  1 A name of exactly 25 cha 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::tallyLine(c.index, c.name, c.value, c.kind), c.line) << c.line;
    // For at 29, Against at 38, Choice at 30.
    EXPECT_EQ(store::tallyLine(0, "x", 1, store::kindYesNo).find('1', 4), 29u);
    EXPECT_EQ(store::tallyLine(0, "x", -1, store::kindYesNo).find('1', 4), 38u);
    EXPECT_EQ(store::tallyLine(0, "x", 4, store::kindSelection).find('4', 4), 30u);
}

} // namespace
