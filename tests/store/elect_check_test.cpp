/*
 * Checks the consistency checker for the elect and categories files against one known sound
 * directory and many damaged copies of it. The fixture builds the directory through the ordinary
 * elect file calls, so the sound case also shows that normal use leaves nothing to report. Each
 * damage case then changes a few bytes on disk, reads the files again and looks for the expected
 * fault text. The record numbers and counts in those texts depend on the exact order of calls in
 * the fixture.
 */
#include "store/elect_check.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "elect_test_support.h"

namespace {

using namespace elect_test;

// A sound directory: 3 categories; issues 1 to 14 made in categories 0, 1,
// 2, 0, ...; 1 to 11 settled, so record 1 is reused for a new issue of
// category 0; issue 12 (category 2) holds 80 entries in extensions 15, 16.
// Lists: category 0: 13, 1; category 1: 14; category 2: 12; settled 2 to 11.
class ElectCheckTest : public ::testing::Test {
  protected:
    // The elect file is a local object, so it is gone before a test rewrites the bytes on disk.
    void SetUp() override {
        store::ElectFile elect;
        elect.openElectFile(dir.electPath());
        makeCategories(elect, dir, 3);
        // Issue i + 1 goes into category i % 3: issue 12 comes from i = 11 and lands in category
        // 2, issue 14 from i = 13 in category 1.
        for (int i = 0; i < 14; ++i)
            newIssue(elect, static_cast<std::uint16_t>(i % 3));
        for (std::uint16_t n = 1; n <= 11; ++n)
            elect.settleIssue(n, store::verdictAyes, 1);
        // This must come before the votes below. Reusing record 1 keeps the file at 14 records, so
        // the extensions become 15 and 16, the numbers the damage cases write to.
        EXPECT_EQ(newIssue(elect, 0), 1);
        // 8 entries fit in the issue, 64 in record 15, and the last 8 go to record 16.
        for (std::uint16_t a = 0; a < 80; ++a)
            elect.addVoterEntry(12, 1, a);
    }
    // Reads the files anew on every call, so bytes that a test has just written are what gets
    // checked.
    store::CheckResult check() const {
        return store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath()));
    }

    DataDir dir;
};

TEST_F(ElectCheckTest, ASoundDirectoryHasNoFaults) {
    const store::CheckResult result = check();
    EXPECT_EQ(result.faults, std::vector<std::string>{});
    // Active issues come out category by category, in list order within each, hence 13 before 1.
    // With 10 settled issues and 2 extensions they account for all 16 records.
    EXPECT_EQ(result.activeIssues, (std::vector<std::uint16_t>{13, 1, 14, 12}));
    EXPECT_EQ(result.settledIssues.size(), 10u);
    EXPECT_EQ(result.extensions, 2u);
    EXPECT_EQ(result.unreachable, 0u);
    EXPECT_EQ(
        result.summary(),
        "4 active issues, 10 settled, 2 extension records, 0 free, 0 unreachable records: sound");
    EXPECT_EQ(
        store::snapshotEntries(store::readDataFiles(dir.electPath(), dir.catsPath()), 12).size(),
        80u);
}

// One way to break the sound directory. The changers are plain function pointers, so the lambdas
// in the table cannot capture anything; fault is a part of the message to expect, not the whole of
// it.
struct Damage {
    const char* name;
    void (*elect)(Bytes&);
    void (*cats)(Bytes&);
    const char* fault;
};

void none(Bytes&) {}

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ElectCheckDamage : public ElectCheckTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ElectCheckDamage, IsReportedAsAFault) {
    Bytes elect = readBytes(dir.electPath()), cats = readBytes(dir.catsPath());
    GetParam().elect(elect);
    GetParam().cats(cats);
    writeBytes(dir.electPath(), elect);
    writeBytes(dir.catsPath(), cats);
    // Without the log, which would put back records that its changes wrote.
    std::remove(dir.file("bl_elects.jnl").c_str());

    const store::CheckResult result = check();
    ASSERT_FALSE(result.sound());
    bool found = false;
    // One changed link can upset several rules at once, so it is enough that one of the reported
    // faults contains the wanted text.
    for (const std::string& fault : result.faults)
        found = found || fault.find(GetParam().fault) != std::string::npos;
    EXPECT_TRUE(found) << "wanted \"" << GetParam().fault << "\", got:\n"
                       << ::testing::PrintToString(result.faults);
}

// Record 0 is the header and a record is 344 bytes, so cutting the file to 16 * 344 drops record
// 16 alone. Within an issue the cases use offset 0 for prev, 2 for next, 6 for the first
// extension, 8 for the kind, 19 for the state, 20 for the number of outcomes and 24 for
// entryCount. Header bytes 268 and 270 hold the head of the free list and freeCount. In the
// categories file, byte 59 is the newline that ends record 1.
INSTANTIATE_TEST_SUITE_P(
    Faults, ElectCheckDamage,
    ::testing::Values(
        Damage{"ActiveCount", [](Bytes& b) { setU16At(b, activeCountAt, 5); }, none,
               "activeCount is 5 but the lists hold 4 issues"},
        Damage{"SettledCount", [](Bytes& b) { setU16At(b, settledCountAt, 9); }, none,
               "settledCount is 9"},
        Damage{"ListLoops", [](Bytes& b) { setU16At(b, at(1, 2), 13); }, none,
               "category 0's list: record 13 is already in category 0's list"},
        Damage{"RecordInTwoLists", [](Bytes& b) { setU16At(b, at(14, 2), 13); }, none,
               "record 13 is already in category 0's list"},
        Damage{"BrokenPrev", [](Bytes& b) { setU16At(b, at(1, 0), 0); }, none,
               "issue 1 in category 0's list has prev 0, not 13"},
        Damage{"WrongTail", [](Bytes& b) { setU16At(b, listTailAt(0), 13); }, none,
               "category 0's list ends at 1 but listTail is 13"},
        Damage{"LinkBeyondLastRecord", [](Bytes& b) { setU16At(b, listHeadAt(2), 900); }, none,
               "link to record 900 outside records 1 to 16"},
        Damage{"ListBeyondCategoryCount", [](Bytes& b) { setU16At(b, listHeadAt(5), 13); }, none,
               "category 5's list is not empty but categoryCount is 3"},
        Damage{"SharedExtension",
               [](Bytes& b) {
                   // Issue 13 gets record 15 as its extension, and 9 entries, one more than fit in
                   // the issue, so that it needs one. Category 0 is walked before category 2, so
                   // the clash is reported at issue 12.
                   setU16At(b, at(13, 6), 15);
                   setU16At(b, at(13, 24), 9);
               },
               none, "issue 12's extensions: record 15 is already in issue 13's extensions"},
        Damage{"ExtensionOnAList", [](Bytes& b) { setU16At(b, at(12, 6), 14); }, none,
               "issue 12's extensions: record 14 is already in category 1's list"},
        Damage{"EntriesBeyondChain", [](Bytes& b) { setU16At(b, at(12, 24), 200); }, none,
               "issue 12 has entryCount 200 but 2 of its 3 extension records"},
        // 8 entries in the issue and 64 in each extension: 129 past the
        // first 8 need a third, rounded up.
        Damage{"EntriesOnePastTwoExtensions", [](Bytes& b) { setU16At(b, at(12, 24), 137); }, none,
               "issue 12 has entryCount 137 but 2 of its 3 extension records"},
        // Entries hold account, value: 4 bytes from offset 32 of the issue
        // and 4 of an extension. Issue 12's accounts are 0 to 79, all aye.
        Damage{"YesNoValueNeitherAyeNorNay", [](Bytes& b) { setU16At(b, at(12, 34), 2); }, none,
               "issue 12: account 0 voted 2, not -1, 0 or +1 of a yes/no issue"},
        Damage{"SelectionValueBeyondTheOutcomes",
               [](Bytes& b) {
                   // Issue 12 becomes a selection among 3 outcomes. Its existing votes of 1 stay
                   // valid, so only the changed one is wrong: account 8 is the first entry of
                   // record 15, with its value at offset 4 + 2.
                   setU16At(b, at(12, 8), store::kindSelection);
                   setU16At(b, at(12, 20), 3);
                   setU16At(b, at(15, 6), 5);
               },
               none, "issue 12: account 8 voted 5, not an outcome from 1 to 3"},
        Damage{"SelectionValueBelowTheOutcomes",
               [](Bytes& b) {
                   // The stored value 0xFFFF reads as -1 in 16 signed bits. That is a valid vote
                   // on a yes/no issue but not an outcome here. Account 72 is the first entry of
                   // record 16, after 8 + 64 others.
                   setU16At(b, at(12, 8), store::kindSelection);
                   setU16At(b, at(12, 20), 3);
                   setU16At(b, at(16, 6), 0xFFFF);
               },
               none, "issue 12: account 72 voted -1, not an outcome from 1 to 3"},
        Damage{"CategoryCountBeyond64", [](Bytes& b) { setU16At(b, categoryCountAt, 65); }, none,
               "categoryCount 65 beyond 64"},
        Damage{"CategoryCountAboveFile", [](Bytes& b) { setU16At(b, categoryCountAt, 4); }, none,
               "bl_cats.dat: holds 3 categories but categoryCount is 4"},
        // lastRecord ahead of the file is harmless by itself (a note); a
        // link to a record the file does not hold is not.
        Damage{"ShortFile", [](Bytes& b) { b.resize(16 * 344); }, none,
               "issue 12's extensions: link to record 16 beyond the end of the file"},
        Damage{"FreeListIntoAList", [](Bytes& b) { setU16At(b, 268, 13); }, none,
               "the free list: record 13 is already in category 0's list"},
        Damage{"FreeCountWrong", [](Bytes& b) { setU16At(b, 270, 2); }, none,
               "freeCount is 2 but the free list holds 0 records"},
        Damage{"UnsettledInSettledList", [](Bytes& b) { b[at(5, 19)] = store::stateOpen; }, none,
               "issue 5 in the settled list is not settled"},
        Damage{"CategoryRecord", none, [](Bytes& b) { b[59] = 'x'; },
               "bl_cats.dat: record 1 is not category 1's list text"}),
    [](const auto& param) { return std::string(param.param.name); });

// Fewer entries than the chain holds room for are sound: 73 need two
// extensions, the second holding one.
TEST_F(ElectCheckTest, AnEntryCountThatEndsInTheLastExtensionIsSound) {
    Bytes elect = readBytes(dir.electPath());
    // Accounts 73 to 79 still have their entries in record 16, beyond the new count. Such
    // leftovers are no fault.
    setU16At(elect, at(12, 24), 73);
    writeBytes(dir.electPath(), elect);
    EXPECT_TRUE(check().sound()) << ::testing::PrintToString(check().faults);
}

// A file that cannot be read is reported by an exception from the reading step, not as a fault, so
// a caller can tell it from a damaged one.
TEST(ElectCheck, AMissingElectFileCannotBeChecked) {
    DataDir dir;
    EXPECT_THROW(store::readDataFiles(dir.electPath(), dir.catsPath()), store::CheckUnreadable);
}

} // namespace
