/*
 * Tests the fixed-column text line that stands for a voter account, the reading back of number and
 * name from it, and the sorting of many such lines. A line has the name in positions 0 to 25, a
 * blank, five marks in 27 to 31 and the account number from 32. Other code finds its values by
 * position, so a shifted column would break the readers as well as the display. The sort is
 * checked against std::sort on the same texts.
 */
#include "store/voter_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct LineCase {
    std::int32_t number;
    std::string name;
    std::uint16_t privileges;
    std::string line;
};

// Needs a name of at most 26 characters; a longer one would make the unsigned difference wrap
// around.
const std::string pad(const std::string& name) {
    return name + std::string(26 - name.size(), ' ');
}

class VoterLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(VoterLineTable, NamePaddedMarksAndNumber) {
    const LineCase& c = GetParam();
    store::AccountRecord r;
    r.setName(c.name);
    r.privileges = c.privileges;
    EXPECT_EQ(store::formatVoterLine(c.number, r), c.line);
}

// Privilege bit b puts its X at position 31 - b: 0x0010 at 27, 0x0001 at 31. So 0x0005, bits 0 and
// 2, marks 31 and 29.
INSTANTIATE_TEST_SUITE_P(
    VoterLine, VoterLineTable,
    ::testing::Values(LineCase{0, "Ada Lovelace", 0xFFFF, pad("Ada Lovelace") + " XXXXX0"},
                      // account 7, seven-character name, word 0x0005: X at 29 and 31, 7 at 32
                      LineCase{7, "Abigail", 0x0005, "Abigail" + std::string(22, ' ') + "X X7"},
                      LineCase{3, "Bo", 0x0010, pad("Bo") + " X    3"},
                      LineCase{4, "Bo", 0x0008, pad("Bo") + "  X   4"},
                      LineCase{5, "Bo", 0x0002, pad("Bo") + "    X 5"},
                      LineCase{6, "Bo", 0xFFE0, pad("Bo") + "      6"}, // bits 5 to 15 show no mark
                      LineCase{32766, std::string(24, 'z'), 0x0001,
                               pad(std::string(24, 'z')) + "     X32766"},
                      LineCase{9, "", 0xFFFF, ""})); // an empty name has no line

TEST(VoterLine, PositionsOtherScreensRead) {
    store::AccountRecord r;
    r.setName("Joan");
    r.privileges = 0x0004;
    const std::string line = store::formatVoterLine(123, r);
    // Bit 2 (0x0004) is the mark at position 29.
    EXPECT_EQ(line[store::voterLineRefereePosition], 'X');
    EXPECT_EQ(line.substr(store::voterLineNumberPosition), "123");
}

TEST(VoterLine, DamagedNameWithoutTerminatorIsCutAt26) {
    store::AccountRecord r;
    std::memset(r.name, 'q', sizeof r.name);
    // The cut name fills its 26 positions, and six blanks, one separator and five unset marks,
    // bring the number to position 32.
    EXPECT_EQ(store::formatVoterLine(1, r), std::string(26, 'q') + "      1");
}

TEST(VoterLine, AccountNumberIsReadBackFromPosition32) {
    store::AccountRecord r;
    r.setName("Joan");
    // The result is optional, so account 0 is a number like others and differs from a line that
    // has none.
    EXPECT_EQ(store::accountNumberOf(store::formatVoterLine(12, r)), 12);
    EXPECT_EQ(store::accountNumberOf(store::formatVoterLine(0, r)), 0);
    // Lines that end before position 32 have no number, and neither a negative one nor 99999 is
    // accepted there, though the latter is all digits.
    const std::string notNumbers[] = {"",
                                      "Joan",
                                      pad("Joan") + "      ",
                                      pad("Joan") + "     1x",
                                      pad("Joan") + "      -1",
                                      pad("Joan") + "      99999"};
    for (const std::string& line : notNumbers)
        EXPECT_FALSE(store::accountNumberOf(line).has_value()) << line;
}

TEST(VoterLine, AnAccountWithoutALineIsNamedByNumber) {
    EXPECT_EQ(store::accountName("Joan Smith                 XX  X1", 1), "Joan Smith");
    // Without a name in the line, empty or blank, the number passed in takes its place.
    EXPECT_EQ(store::accountName("", 12), "account #12");
    EXPECT_EQ(store::accountName("                          ", 3), "account #3");
}

// The radix sort agrees with a plain sort of the lines where it could go
// wrong: names that agree on 8 bytes or more, or on all of name and marks
// (account 10 then sorts before 9, as text), bytes past 0x7F, a damaged name
// without its NUL, accounts without a line, and enough accounts to be sorted
// by their bytes rather than by comparison.
TEST(VoterLine, SortedInTheLinesByteOrder) {
    const std::string names[] = {"Michael Anders",
                                 "Michael Andersen",
                                 "Michael Ander",
                                 "Michaela Brown",
                                 "Michael",
                                 "\x8E"
                                 "rni Ek",
                                 "Zoe",
                                 "Zo\xE9",
                                 "abel",
                                 "Michael Anders!",
                                 "M",
                                 ""};
    std::vector<store::AccountRecord> accounts;
    // 12 rounds of 12 names make 144 accounts, of which the 12 with an empty name get no line.
    for (int round = 0; round < 12; ++round)
        for (const std::string& name : names) {
            store::AccountRecord r;
            r.setName(name);
            // Rounds 0, 3, 6 and 9 share the mark 0x10, so \"Michael Anders\" has the same name
            // and marks in accounts 0, 36, 72 and 108. Their numbers then decide as text: 0, 108,
            // 36, 72.
            r.privileges = static_cast<std::uint16_t>(round % 3 == 0 ? 0x10 : round % 2);
            accounts.push_back(r);
        }
    std::memset(accounts[5].name, 'q', sizeof accounts[5].name);
    std::vector<std::string> texts, ordered;
    std::vector<store::VoterLineRef> lines;
    for (std::size_t n = 0; n < accounts.size(); ++n)
        texts.push_back(store::formatVoterLine(static_cast<std::int32_t>(n), accounts[n]));
    // The lines hold views into texts, so they are taken only once texts is complete. Adding to it
    // later could move the strings and leave the views dangling.
    for (std::size_t n = 0; n < accounts.size(); ++n)
        if (!texts[n].empty()) lines.push_back({texts[n], static_cast<std::int32_t>(n)});
    store::sortVoterLines(lines);
    for (const store::VoterLineRef& line : lines) {
        // The sort must move text and account together.
        EXPECT_EQ(line.text, texts[static_cast<std::size_t>(line.account)]);
        ordered.emplace_back(line.text);
    }
    std::vector<std::string> expected;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(expected),
                 [](const std::string& t) { return !t.empty(); });
    // std::string compares its characters as unsigned bytes, so a name starting with 0x8E comes
    // after every one starting with a letter, as the radix sort must have it too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ordered, expected);

    // Texts too short to be voter lines are sorted all the same.
    std::vector<store::VoterLineRef> few{
        {"b", 0}, {std::string_view("a\0", 2), 1}, {"a", 2}, {expected[0], 3}};
    store::sortVoterLines(few);
    // The full line starts with M, which sorts before a. Then \"a\" precedes \"a\" with a NUL, so
    // the length has to count: padding the shorter text with zeros would make the two equal.
    EXPECT_EQ(few[0].account, 3);
    EXPECT_EQ(few[1].account, 2);
    EXPECT_EQ(few[2].account, 1);
}

} // namespace
