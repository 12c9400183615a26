/*
 * Links and settles issues through ElectFile, then compares the raw bytes of the file with the
 * links and counts expected there. An issue joins the tail of its category's list when linked and
 * moves to the tail of the settled list when settled. Links are record numbers, prev at offset 0
 * and next at offset 2, and 0 means no neighbour or an empty list, which works because issues are
 * numbered from 1. Expected numbers depend on the order of calls, since a new issue may take a
 * freed record, the oldest settled one or one past the end.
 */
#include "store/elect_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/elect_check.h"
#include "tests/store/elect_file_fixture.h"

namespace {

using namespace elect_test;
using store::ElectFile;

TEST_F(ElectFileTest, FirstIssueTakesRecordOneAndHeadsItsList) {
    const store::ElectChange linked = elect.linkNewIssue(draftIssue(3, "First"));
    EXPECT_TRUE(linked.done());
    EXPECT_EQ(linked.issueNumber, 1);
    EXPECT_EQ(linked.activeCount, 1);
    EXPECT_EQ(linked.issue.issueNumber, 1);
    EXPECT_EQ(store::issueText(linked.issue), "First");

    const Bytes b = bytes();
    // Two records' worth of bytes: the header, then record 1. The size is asserted because u16At
    // throws on an offset past the end.
    ASSERT_EQ(b.size(), 2 * store::electRecordSize);
    EXPECT_EQ(u16At(b, lastRecordAt), 1);
    EXPECT_EQ(u16At(b, listHeadAt(3)), 1);
    EXPECT_EQ(u16At(b, listTailAt(3)), 1);
    EXPECT_EQ(u16At(b, activeCountAt), 1);
    EXPECT_EQ(u16At(b, at(1, 0)), 0); // prev
    EXPECT_EQ(u16At(b, at(1, 2)), 0); // next
}

// Records 1, 3 and 4 go to category 2 and record 2 to category 7, so the links must skip over the
// foreign record: 1 to 3 to 4, while 2 has no prev.
TEST_F(ElectFileTest, NewIssuesJoinTheTailOfTheirOwnCategory) {
    newIssue(elect, 2);
    newIssue(elect, 7);
    newIssue(elect, 2);
    newIssue(elect, 2);
    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, listHeadAt(2)), 1);
    EXPECT_EQ(u16At(b, listTailAt(2)), 4);
    EXPECT_EQ(u16At(b, listHeadAt(7)), 2);
    EXPECT_EQ(u16At(b, at(1, 2)), 3);
    EXPECT_EQ(u16At(b, at(3, 0)), 1);
    EXPECT_EQ(u16At(b, at(3, 2)), 4);
    EXPECT_EQ(u16At(b, at(4, 0)), 3);
    EXPECT_EQ(u16At(b, at(2, 0)), 0);
    EXPECT_EQ(u16At(b, activeCountAt), 4);
}

// Reuse starts only when more than ten issues are settled. With 1 to 10 settled the next issue
// still extends the file to record 13; settling 11 makes eleven, so the next issue takes record 1,
// the count falls back to 10 and the settled head moves on to 2. The last record stays 13 because
// nothing was appended.
TEST_F(ElectFileTest, ElevenSettledIssuesLetTheOldestRecordBeReused) {
    for (int i = 0; i < 12; ++i)
        newIssue(elect, 1);
    for (std::uint16_t n = 1; n <= 10; ++n)
        elect.settleIssue(n, store::verdictAyes, 1);
    EXPECT_EQ(newIssue(elect, 1), 13) << "ten settled issues all stay";

    elect.settleIssue(11, store::verdictNays, 1);
    EXPECT_EQ(u16At(bytes(), settledCountAt), 11);
    EXPECT_EQ(newIssue(elect, 4, "Reused"), 1);

    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, settledCountAt), 10);
    EXPECT_EQ(u16At(b, settledHeadAt), 2);
    EXPECT_EQ(u16At(b, settledTailAt), 11);
    EXPECT_EQ(u16At(b, lastRecordAt), 13);
    EXPECT_EQ(u16At(b, listHeadAt(4)), 1);
    EXPECT_EQ(store::issueText(recordIn(b, 1).issue()), "Reused");
    EXPECT_EQ(recordIn(b, 1).issue().state, 0);
}

// Issue 1 holds 80 entries in extensions 2 and 3: when its record is
// reused they go onto the free list, and the next allocations take them
// before the file grows.
TEST_F(ElectFileTest, AReusedIssuesExtensionsAreFreedAndTakenBeforeTheFileGrows) {
    constexpr std::size_t freeHeadAt = 268, freeCountAt = 270;
    makeCategories(elect, dir, 2);
    newIssue(elect, 1);
    for (std::uint16_t a = 0; a < 80; ++a)
        elect.addVoterEntry(1, 1, a);
    for (int i = 0; i < 11; ++i)
        newIssue(elect, 1); // records 4 to 14
    // Issue 1 is settled first, which makes it the oldest of the eleven and so the one whose
    // record is reused. Record 14 stays active.
    for (int n : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        elect.settleIssue(static_cast<std::uint16_t>(n), store::verdictAyes, 1);
    EXPECT_EQ(newIssue(elect, 1, "Reused"), 1);
    EXPECT_EQ(u16At(bytes(), freeHeadAt), 2);
    EXPECT_EQ(u16At(bytes(), freeCountAt), 2);
    const auto check = [&] {
        return store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath()));
    };
    store::CheckResult result = check();
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on the fault list of a sound result.
    EXPECT_TRUE(result.sound()) << result.faults.front();
    EXPECT_EQ(result.free, 2u);
    EXPECT_EQ(result.unreachable, 0u);

    // Only ten issues are still settled, so none of their records is due for reuse and the free
    // list supplies 2, then 3.
    EXPECT_EQ(newIssue(elect, 1), 2);
    EXPECT_EQ(newIssue(elect, 1), 3);
    EXPECT_EQ(u16At(bytes(), freeHeadAt), 0);
    EXPECT_EQ(u16At(bytes(), freeCountAt), 0);
    EXPECT_EQ(newIssue(elect, 1), 15) << "the file grows once the list is empty";
    result = check();
    EXPECT_TRUE(result.sound()) << result.faults.front();
    EXPECT_EQ(result.free + result.unreachable, 0u);
}

// One settlement in category 0 and the links expected afterwards. Settling 2 out of 1, 2, 3 leaves
// head 1 and tail 3, with 1 pointing on to 3 and 3 back to 1.
struct SettleCase {
    const char* name;
    int issues; // in category 0
    std::uint16_t settled;
    std::uint16_t head, tail;
    // Record r is at index r - 1. The settled record's own slot is an empty placeholder that is
    // not compared.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> prevNext; // of records 1..issues
};

class SettleTest : public ElectFileTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, SettlingUnlinksFromItsListAndJoinsTheSettledList) {
    const SettleCase& c = GetParam();
    for (int i = 0; i < c.issues; ++i)
        newIssue(elect, 0);
    const auto active = elect.settleIssue(c.settled, store::verdictCanceled, 1);
    ASSERT_TRUE(active.done());
    EXPECT_EQ(active.activeCount, c.issues - 1);

    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, listHeadAt(0)), c.head);
    EXPECT_EQ(u16At(b, listTailAt(0)), c.tail);
    EXPECT_EQ(u16At(b, activeCountAt), c.issues - 1);
    EXPECT_EQ(u16At(b, settledHeadAt), c.settled);
    EXPECT_EQ(u16At(b, settledTailAt), c.settled);
    EXPECT_EQ(u16At(b, settledCountAt), 1);
    for (std::uint16_t r = 1; r <= c.issues; ++r) {
        // The settled record has left this list, so its links say nothing about it. The skip also
        // keeps the "Only" case from indexing its empty vector.
        if (r == c.settled) continue;
        EXPECT_EQ(u16At(b, at(r, 0)), c.prevNext[r - 1].first) << "prev of " << r;
        EXPECT_EQ(u16At(b, at(r, 2)), c.prevNext[r - 1].second) << "next of " << r;
    }
    const store::IssueRecord settled = recordIn(b, c.settled).issue();
    EXPECT_EQ(settled.next, 0);
    EXPECT_EQ(settled.verdict, store::verdictCanceled);
    // The draft starts with winner 1 and the call passes 1, so a 0 here shows that canceling
    // cleared the field.
    EXPECT_EQ(settled.winningOutcome, 0) << "a canceled yes/no issue names no winner either";
    EXPECT_EQ(settled.state, store::stateSettled);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SettleTest,
    ::testing::Values(SettleCase{"Only", 1, 1, 0, 0, {}},
                      SettleCase{"MiddleOfThree", 3, 2, 1, 3, {{0, 3}, {}, {1, 0}}},
                      SettleCase{"FirstOfThree", 3, 1, 2, 3, {{}, {0, 3}, {2, 0}}},
                      SettleCase{"LastOfThree", 3, 3, 1, 2, {{0, 2}, {1, 0}, {}}}),
    [](const auto& param) { return std::string(param.param.name); });

// Both issues are settled with outcome 4, but only the selection stores it; the yes/no issue keeps
// 1. In the state, 0x52 becomes 0x54: the 0x50 part survives and only the low part changes.
TEST_F(ElectFileTest, SettlingKeepsTheStateHighBitsAndSetsTheWinnerOfASelection) {
    const std::uint16_t yesNo = newIssue(elect, 0);
    store::IssueRecord draft = draftIssue(0, "Pick", store::kindSelection);
    draft.state = 0x52;
    const std::uint16_t pick = elect.linkNewIssue(draft).issueNumber;
    elect.settleIssue(yesNo, store::verdictAyes, 4);
    elect.settleIssue(pick, store::verdictAyes, 4);

    const Bytes b = bytes();
    EXPECT_EQ(recordIn(b, yesNo).issue().winningOutcome, 1);
    EXPECT_EQ(recordIn(b, pick).issue().winningOutcome, 4);
    EXPECT_EQ(recordIn(b, pick).issue().state, 0x54);
    EXPECT_EQ(u16At(b, at(yesNo, 2)), pick) << "the settled list runs oldest first";
    EXPECT_EQ(u16At(b, settledTailAt), pick);
}

TEST_F(ElectFileTest, ASelectionIssueIsSettledForAnOutcomeOrCanceled) {
    // The referee's list left on " NO VOTE" names outcome 0: that settles
    // nothing (it would read "Settled #0"); canceling needs no outcome and
    // keeps none.
    const std::uint16_t pick =
        elect.linkNewIssue(draftIssue(0, "Pick", store::kindSelection)).issueNumber;
    const Bytes before = bytes();
    for (const std::uint16_t verdict : {store::verdictAyes, store::verdictNays}) {
        EXPECT_EQ(elect.settleIssue(pick, verdict, 0).status, store::Outcome::noOutcomeChosen);
        EXPECT_EQ(bytes(), before);
    }
    EXPECT_TRUE(elect.settleIssue(pick, store::verdictCanceled, 3).done());
    EXPECT_EQ(recordIn(bytes(), pick).issue().verdict, store::verdictCanceled);
    EXPECT_EQ(recordIn(bytes(), pick).issue().winningOutcome, 0)
        << "a cancel names no winner, whatever the list was on";
}

TEST_F(ElectFileTest, SkipOrASecondSettlementChangesNothing) {
    newIssue(elect, 0);
    newIssue(elect, 0);
    const Bytes before = bytes();
    // Verdict 0 is the skip: it reports unchanged and leaves the issue active, so the real verdict
    // below can still settle it.
    EXPECT_EQ(elect.settleIssue(1, 0, 1).status, store::Outcome::unchanged);
    EXPECT_EQ(bytes(), before);

    elect.settleIssue(1, store::verdictAyes, 1);
    const Bytes settled = bytes();
    EXPECT_EQ(elect.settleIssue(1, store::verdictNays, 1).status, store::Outcome::settledMeanwhile);
    EXPECT_EQ(bytes(), settled);
}

// The lock passed to linkNewIssue comes back held on the new record. A second ElectFile is then
// told the record is in use, while the holder can still add voter entries, until release() lets
// the other one in.
TEST_F(ElectFileTest, ANewIssueCanBeHeldByItsAuthorFromTheStart) {
    ElectFile other;
    openOther(other);
    store::RecordLock hold;
    const store::ElectChange linked = elect.linkNewIssue(draftIssue(0, "Question"), &hold);
    ASSERT_TRUE(linked.done());
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(hold.record(), linked.issueNumber);
    EXPECT_TRUE(other.markVisit(linked.issueNumber).inUse());
    // Its invitations go in while it is held.
    EXPECT_TRUE(elect.addVoterEntry(linked.issueNumber, 0, 3).done());
    hold.release();
    EXPECT_TRUE(other.markVisit(linked.issueNumber).held());
}

// A category index beyond the 64 lists is refused before anything is read
// or written, where an issue is linked and where it is settled (a damaged
// record's category must not index past the lists).
TEST_F(ElectFileTest, ACategoryBeyondTheListsIsRefusedWhereIssuesAreLinkedAndSettled) {
    const std::uint16_t n = newIssue(elect, 0);
    const Bytes before = bytes();
    // 64 is the first index past the lists and 65535 the largest the field can hold. Unchecked,
    // head 64 would be at 4 + 2 * 64 = 132, the tail of category 0, and tail 64 at 260, the
    // settled head.
    for (const std::uint16_t category : {std::uint16_t{64}, std::uint16_t{65535}}) {
        SCOPED_TRACE(category);
        EXPECT_ANY_THROW(elect.linkNewIssue(draftIssue(category, "Beyond")));
        EXPECT_EQ(bytes(), before);

        Bytes damaged = before;
        // Offset 10 of a record is its category. It is overwritten in the file directly because
        // linkNewIssue refuses such a value.
        setU16At(damaged, at(n, 10), category);
        writeBytes(dir.electPath(), damaged);
        EXPECT_THROW(elect.settleIssue(n, store::verdictAyes, 1), store::LinkError);
        EXPECT_EQ(bytes(), damaged);
        // Puts the intact file back so the next category starts from the same bytes.
        writeBytes(dir.electPath(), before);
    }
}

} // namespace
