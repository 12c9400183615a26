#include "store/voter_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct LineCase {
    std::int32_t number;
    std::string name;
    std::uint16_t privileges;
    std::string line;
};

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
    EXPECT_EQ(line[store::voterLineRefereePosition], 'X');
    EXPECT_EQ(line.substr(store::voterLineNumberPosition), "123");
}

TEST(VoterLine, DamagedNameWithoutTerminatorIsCutAt26) {
    store::AccountRecord r;
    std::memset(r.name, 'q', sizeof r.name);
    EXPECT_EQ(store::formatVoterLine(1, r), std::string(26, 'q') + "      1");
}

TEST(VoterLine, AccountNumberIsReadBackFromPosition32) {
    store::AccountRecord r;
    r.setName("Joan");
    EXPECT_EQ(store::accountNumberOf(store::formatVoterLine(12, r)), 12);
    EXPECT_EQ(store::accountNumberOf(store::formatVoterLine(0, r)), 0);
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
    EXPECT_EQ(store::accountName("", 12), "account #12");
    EXPECT_EQ(store::accountName("                          ", 3), "account #3");
}

} // namespace
