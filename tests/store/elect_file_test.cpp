#include "store/elect_file.h"
#include "store/outcome_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "elect_test_support.h"
#include "store/elect_check.h"

namespace {

using namespace elect_test;
using store::ElectFile;

class ElectFileTest : public ::testing::Test {
  protected:
    void SetUp() override { elect.openElectFile(dir.electPath(), shortWaitOptions()); }
    Bytes bytes() const { return readBytes(dir.electPath()); }
    // A second workstation on the same directory.
    void openOther(ElectFile& other) { other.openElectFile(dir.electPath(), shortWaitOptions()); }

    DataDir dir;
    ElectFile elect;
};

TEST_F(ElectFileTest, NewFileHoldsOneZeroHeader) {
    EXPECT_EQ(bytes(), Bytes(store::electRecordSize, 0));

    // An existing file is opened as it is, not initialised again.
    newIssue(elect, 0);
    const Bytes before = bytes();
    ElectFile other;
    const store::ElectCounts counts = other.openElectFile(dir.electPath());
    EXPECT_EQ(counts.activeCount, 1);
    EXPECT_EQ(bytes(), before);
}

TEST(ElectFileOpen, EmptyFileIsInitialisedAndUncreatableFileEndsWith254) {
    DataDir dir;
    writeBytes(dir.electPath(), {});
    ElectFile elect;
    EXPECT_EQ(elect.openElectFile(dir.electPath()).activeCount, 0);
    EXPECT_EQ(readBytes(dir.electPath()).size(), store::electRecordSize);

    ElectFile nowhere;
    try {
        nowhere.openElectFile(dir.path() + "/missing/bl_elects.dat");
        FAIL() << "opened a file in a missing directory";
    } catch (const store::ElectOpenError& e) {
        EXPECT_STREQ(e.what(), "Unable to create elect file.");
    }
}

TEST_F(ElectFileTest, IssueRecordFieldsLieAtTheirOffsets) {
    store::IssueRecord issue = draftIssue(5, "Is it?", store::kindSelection);
    issue.author = 0x0102;
    issue.referee = 0x0304;
    issue.flags = store::flagPrivate | store::flagSecret;
    issue.state = 0x02;
    issue.outcomeCount = 365;
    issue.votesPerVoter = 3;
    store::setDateHour(issue.startHour, "2024/02/03-04");
    const std::uint16_t n = elect.linkNewIssue(issue).issueNumber;
    ASSERT_EQ(n, 1);

    const Bytes b = bytes();
    struct Field {
        std::size_t offset;
        std::uint16_t value;
    };
    for (const Field f :
         {Field{8, 1}, Field{10, 5}, Field{12, 1}, Field{14, 0x0102}, Field{16, 0x0304},
          Field{18, 0x02C0}, Field{20, 365}, Field{22, 1}, Field{30, 3}}) {
        EXPECT_EQ(u16At(b, at(n, f.offset)), f.value) << "offset " << f.offset;
    }
    EXPECT_EQ(std::string(b.begin() + at(n, 64), b.begin() + at(n, 78)),
              std::string("2024/02/03-04") + '\0');
    EXPECT_EQ(std::string(b.begin() + at(n, 106), b.begin() + at(n, 113)),
              std::string("Is it?") + '\0');
}

TEST_F(ElectFileTest, FirstIssueTakesRecordOneAndHeadsItsList) {
    const store::ElectChange linked = elect.linkNewIssue(draftIssue(3, "First"));
    EXPECT_TRUE(linked.done());
    EXPECT_EQ(linked.issueNumber, 1);
    EXPECT_EQ(linked.activeCount, 1);
    EXPECT_EQ(linked.issue.issueNumber, 1);
    EXPECT_EQ(store::issueText(linked.issue), "First");

    const Bytes b = bytes();
    ASSERT_EQ(b.size(), 2 * store::electRecordSize);
    EXPECT_EQ(u16At(b, lastRecordAt), 1);
    EXPECT_EQ(u16At(b, listHeadAt(3)), 1);
    EXPECT_EQ(u16At(b, listTailAt(3)), 1);
    EXPECT_EQ(u16At(b, activeCountAt), 1);
    EXPECT_EQ(u16At(b, at(1, 0)), 0); // prev
    EXPECT_EQ(u16At(b, at(1, 2)), 0); // next
}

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

TEST_F(ElectFileTest, RecordsBeyondThe16BitByteRangeLieAtTheirTrueOffsets) {
    for (int i = 0; i < 96; ++i)
        newIssue(elect, 0, "Issue " + std::to_string(i + 1));
    const Bytes b = bytes();
    ASSERT_EQ(b.size(), 97u * 344u);
    EXPECT_EQ(u16At(b, 33024 + 12), 96);
    EXPECT_EQ(u16At(b, 33024 + 0), 95);
    EXPECT_EQ(store::issueText(elect.readElectRecord(96)), "Issue 96");
}

TEST_F(ElectFileTest, EntriesGrowIntoExtensionsAtTheNinthAndSeventyThird) {
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t i = 0; i < 73; ++i) {
        ASSERT_TRUE(elect.addVoterEntry(n, 1, static_cast<std::uint16_t>(100 + i)));
        const Bytes b = bytes();
        if (i == 7) {
            EXPECT_EQ(u16At(b, at(n, 6)), 0) << "8 entries fit in the issue";
            EXPECT_EQ(u16At(b, at(n, 32 + 7 * 4)), 107);
        }
        if (i == 8) {
            EXPECT_EQ(u16At(b, at(n, 6)), 2) << "the 9th entry opens an extension";
            EXPECT_EQ(u16At(b, at(2, 0)), n);
            EXPECT_EQ(u16At(b, at(2, 4)), 108);
            EXPECT_EQ(u16At(b, at(2, 6)), 1);
        }
    }
    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, at(n, 24)), 73);
    EXPECT_EQ(u16At(b, at(2, 2)), 3) << "the 73rd opens a second extension";
    EXPECT_EQ(u16At(b, at(3, 0)), 2);
    EXPECT_EQ(u16At(b, at(3, 4)), 172);
    EXPECT_EQ(u16At(b, at(2, 4 + 63 * 4)), 171);
    EXPECT_EQ(u16At(b, lastRecordAt), 3);

    // The entries walk sees them all in order.
    std::vector<std::uint16_t> accounts;
    ASSERT_EQ(elect.forEachVoterEntry(elect.readElectRecord(n),
                                      [&](std::size_t, const store::VoterEntry& entry) {
                                          accounts.push_back(entry.account);
                                      }),
              store::Outcome::done);
    ASSERT_EQ(accounts.size(), 73u);
    for (std::size_t i = 0; i < accounts.size(); ++i)
        EXPECT_EQ(accounts[i], 100 + i);
}

TEST_F(ElectFileTest, FirstVoteFillsThePendingInvitation) {
    const std::uint16_t n = newIssue(elect, 0, "Pick", store::kindSelection);
    for (std::uint16_t a = 1; a <= 10; ++a)
        elect.addVoterEntry(n, 0, a);
    // Invited again: the pending entry is reused.
    EXPECT_EQ(elect.addVoterEntry(n, 0, 10).issue.entryCount, 10);

    elect.addVoterEntry(n, 4, 10); // fills entry 9, in the extension
    elect.addVoterEntry(n, 2, 3);  // fills entry 2, in the issue
    elect.addVoterEntry(n, 5, 3);  // a second vote appends
    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, at(n, 24)), 11);
    EXPECT_EQ(u16At(b, at(n, 32 + 2 * 4 + 2)), 2);
    const std::uint16_t x = u16At(b, at(n, 6));
    EXPECT_EQ(u16At(b, at(x, 4 + 1 * 4)), 10);
    EXPECT_EQ(u16At(b, at(x, 4 + 1 * 4 + 2)), 4);
    EXPECT_EQ(u16At(b, at(x, 4 + 2 * 4)), 3);
    EXPECT_EQ(u16At(b, at(x, 4 + 2 * 4 + 2)), 5);
}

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

struct SettleCase {
    const char* name;
    int issues; // in category 0
    std::uint16_t settled;
    std::uint16_t head, tail;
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
        if (r == c.settled) continue;
        EXPECT_EQ(u16At(b, at(r, 0)), c.prevNext[r - 1].first) << "prev of " << r;
        EXPECT_EQ(u16At(b, at(r, 2)), c.prevNext[r - 1].second) << "next of " << r;
    }
    const store::IssueRecord settled = recordIn(b, c.settled).issue();
    EXPECT_EQ(settled.next, 0);
    EXPECT_EQ(settled.verdict, store::verdictCanceled);
    EXPECT_EQ(settled.state, store::stateSettled);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SettleTest,
    ::testing::Values(SettleCase{"Only", 1, 1, 0, 0, {}},
                      SettleCase{"MiddleOfThree", 3, 2, 1, 3, {{0, 3}, {}, {1, 0}}},
                      SettleCase{"FirstOfThree", 3, 1, 2, 3, {{}, {0, 3}, {2, 0}}},
                      SettleCase{"LastOfThree", 3, 3, 1, 2, {{0, 2}, {1, 0}, {}}}),
    [](const auto& param) { return std::string(param.param.name); });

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
    // nothing (it would read "Settled #0"); canceling needs no outcome.
    const std::uint16_t pick =
        elect.linkNewIssue(draftIssue(0, "Pick", store::kindSelection)).issueNumber;
    const Bytes before = bytes();
    for (const std::uint16_t verdict : {store::verdictAyes, store::verdictNays}) {
        EXPECT_EQ(elect.settleIssue(pick, verdict, 0).status, store::Outcome::noOutcomeChosen);
        EXPECT_EQ(bytes(), before);
    }
    EXPECT_TRUE(elect.settleIssue(pick, store::verdictCanceled, 0).done());
    EXPECT_EQ(recordIn(bytes(), pick).issue().verdict, store::verdictCanceled);
}

TEST_F(ElectFileTest, SkipOrASecondSettlementChangesNothing) {
    newIssue(elect, 0);
    newIssue(elect, 0);
    const Bytes before = bytes();
    EXPECT_EQ(elect.settleIssue(1, 0, 1).status, store::Outcome::unchanged);
    EXPECT_EQ(bytes(), before);

    elect.settleIssue(1, store::verdictAyes, 1);
    const Bytes settled = bytes();
    EXPECT_EQ(elect.settleIssue(1, store::verdictNays, 1).status, store::Outcome::settledMeanwhile);
    EXPECT_EQ(bytes(), settled);
}

TEST_F(ElectFileTest, AHeldCopyNeverOverwritesAVoteOrInvitation) {
    const std::uint16_t n = newIssue(elect, 0, "Old text");
    // This workstation shows the issue and its user edits it...
    store::RecordLock visit = elect.tryVisitLock(n);
    store::IssueRecord shown = elect.readElectRecord(n);

    // ...while another workstation invites and votes on it.
    ElectFile other;
    openOther(other);
    other.addVoterEntry(n, 0, 40);
    other.addVoterEntry(n, -1, 41, [](store::IssueRecord& fresh) { store::countVote(fresh, -1); });

    store::setIssueText(shown, "New text");
    store::setIssueState(shown, store::stateOpen);
    ASSERT_TRUE(elect.updateIssueFields(n, shown,
                                        store::IssueFields::settings | store::IssueFields::state));
    // The window's own vote, counted on the fresh copy.
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 42,
                                    [](store::IssueRecord& fresh) { store::countVote(fresh, 1); }));

    const store::IssueRecord stored = recordIn(bytes(), n).issue();
    EXPECT_EQ(store::issueText(stored), "New text");
    EXPECT_EQ(store::issueState(stored), store::stateOpen);
    EXPECT_EQ(stored.entryCount, 3);
    EXPECT_EQ(stored.nayCount, 1);
    EXPECT_EQ(stored.castCount, 1);
    EXPECT_EQ(stored.entries[0].account, 40);
    EXPECT_EQ(stored.entries[1].account, 41);
    EXPECT_EQ(stored.entries[2].account, 42);
}

TEST_F(ElectFileTest, AChangeCannotTouchLinksEntriesOrSettlement) {
    newIssue(elect, 0);
    const std::uint16_t n = newIssue(elect, 0);
    elect.addVoterEntry(n, 1, 7);
    const Bytes before = bytes();
    elect.updateIssue(n, [](store::IssueRecord& fresh) {
        fresh.prev = 9;
        fresh.next = 9;
        fresh.entryCount = 0;
        fresh.entries[0].account = 9;
        fresh.issueNumber = 9;
        store::setIssueState(fresh, store::stateSettled);
        fresh.verdict = store::verdictAyes;
        fresh.firstExtension = 9;
        fresh.category = 3;
        fresh.referee = 5;
    });
    Bytes expected = before;
    setU16At(expected, at(n, 16), 5);
    EXPECT_EQ(bytes(), expected);

    // A settled issue takes no change and no entry.
    elect.settleIssue(n, store::verdictAyes, 1);
    const Bytes settled = bytes();
    EXPECT_FALSE(elect.updateIssue(n, [](store::IssueRecord& fresh) { fresh.referee = 6; }));
    EXPECT_FALSE(elect.addVoterEntry(n, 1, 8));
    EXPECT_EQ(bytes(), settled);
}

TEST_F(ElectFileTest, EntriesFromSeveralProcessesAtOnceAllSurvive) {
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0, "Busy", store::kindSelection);
    constexpr int processes = 4, perProcess = 40;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) != 0) _exit(3);
            int status = 0;
            try {
                ElectFile mine;
                mine.openElectFile(dir.electPath());
                for (int i = 0; i < perProcess; ++i) {
                    // Each account is invited, then votes: the vote fills the invitation.
                    const auto account = static_cast<std::uint16_t>(1000 * (p + 1) + i / 2);
                    mine.addVoterEntry(n, static_cast<std::int16_t>(i % 2 == 0 ? 0 : 1 + p),
                                       account);
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]); // every child starts now
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const store::DataSnapshot snapshot = store::readDataFiles(dir.electPath(), dir.catsPath());
    EXPECT_EQ(store::checkDataFiles(snapshot).faults, std::vector<std::string>{});
    std::vector<store::VoterEntry> entries = store::snapshotEntries(snapshot, n);
    ASSERT_EQ(entries.size(), std::size_t{processes * perProcess / 2});
    std::vector<std::pair<int, int>> got, expected;
    for (const auto& e : entries)
        got.emplace_back(e.account, e.value);
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess / 2; ++i)
            expected.emplace_back(1000 * (p + 1) + i, 1 + p);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(ElectFileTest, TheHeaderLockNestsAndOnlyTheOutermostReleaseUnlocks) {
    ElectFile other;
    openOther(other);
    {
        store::ElectLock outer(elect);
        EXPECT_EQ(elect.allocateElectRecord(), std::optional<std::uint16_t>{1});
        { store::ElectLock inner(elect); }
        EXPECT_FALSE(store::ElectLock{other}.held());
    }
    EXPECT_TRUE(store::ElectLock{other}.held());
}

TEST_F(ElectFileTest, ABusyHeaderAbandonsEveryChangeBeforeWriting) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile other;
    openOther(other);
    store::ElectLock held(other);
    const Bytes before = bytes();

    const store::Outcome busy = store::Outcome::busy;
    EXPECT_EQ(elect.linkNewIssue(draftIssue(0, "x")).status, busy);
    EXPECT_EQ(elect.addVoterEntry(n, 1, 1).status, busy);
    EXPECT_EQ(elect.settleIssue(n, 1, 1).status, busy);
    EXPECT_EQ(elect.updateIssue(n, {}).status, busy);
    // A lockless read of the header waits for the writer's hold, too.
    EXPECT_FALSE(elect.readElectHeader().has_value());
    EXPECT_EQ(store::outcomeText(busy),
              "Another workstation is changing the elect file. Please try again.");
    EXPECT_EQ(bytes(), before);
}

TEST_F(ElectFileTest, TheVisitLockTellsWhetherAnotherWorkstationShowsTheIssue) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile other;
    openOther(other);
    store::RecordLock mine = elect.tryVisitLock(n);
    ASSERT_TRUE(mine.held());
    EXPECT_FALSE(mine.inUse());
    EXPECT_TRUE(other.tryVisitLock(n).inUse());

    // Opening the first extension relinks the issue this workstation holds:
    // that must not drop its hold.
    for (std::uint16_t a = 0; a < 9; ++a)
        elect.addVoterEntry(n, 1, a);
    EXPECT_TRUE(other.tryVisitLock(n).inUse());

    mine.release();
    store::RecordLock theirs = other.tryVisitLock(n);
    EXPECT_TRUE(theirs.held());
    EXPECT_THROW(elect.tryVisitLock(0), store::LinkError);
}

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

TEST_F(ElectFileTest, VisitMarksAreSharedAndOnlyAHoldAloneKeepsThemOff) {
    const std::uint16_t n = newIssue(elect, 0);
    ElectFile second, third;
    openOther(second);
    openOther(third);
    store::RecordLock mine = elect.markVisit(n);
    store::RecordLock theirs = second.markVisit(n);
    EXPECT_TRUE(mine.held());
    EXPECT_TRUE(theirs.held()) << "many workstations show one issue at once";
    EXPECT_TRUE(third.tryVisitLock(n).inUse()) << "nobody holds it alone meanwhile";

    // A vote that opens the first extension relinks the marked issue.
    for (std::uint16_t a = 0; a < 9; ++a)
        ASSERT_TRUE(second.addVoterEntry(n, 1, a).done());
    mine.release();
    theirs.release();

    store::RecordLock alone = third.tryVisitLock(n);
    ASSERT_TRUE(alone.held());
    const store::RecordLock refused = elect.markVisit(n);
    EXPECT_FALSE(refused.held());
    EXPECT_TRUE(refused.inUse());
    EXPECT_THROW(elect.markVisit(0), store::LinkError);
}

TEST_F(ElectFileTest, AnEntryCheckSeesTheAccountsEntriesAndItsRefusalWritesNothing) {
    const std::uint16_t n = newIssue(elect, 0);
    // Account 7: an aye inline, an invitation and a nay past entry 72.
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 7).done());
    for (std::uint16_t a = 100; a < 172; ++a)
        ASSERT_TRUE(elect.addVoterEntry(n, 1, a).done());
    ASSERT_TRUE(elect.addVoterEntry(n, 0, 7).done());
    ASSERT_TRUE(elect.addVoterEntry(n, -1, 7).done());
    const Bytes before = bytes();

    store::AccountVotes seen;
    const auto refuse = [&](const store::IssueRecord& fresh, store::AccountVotes mine) {
        EXPECT_EQ(fresh.issueNumber, n);
        seen = mine;
        return store::Outcome::alreadyVoted;
    };
    const store::ElectChange refused = elect.addVoterEntry(n, 1, 7, {}, refuse);
    EXPECT_EQ(refused.status, store::Outcome::alreadyVoted);
    EXPECT_EQ(seen.votes, 1);
    EXPECT_EQ(seen.nays, 1);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(refused.issue.issueNumber, n) << "the issue as it was found";

    // Admitted, the entry fills the invitation found on the way.
    const auto admit = [](const store::IssueRecord&, store::AccountVotes) {
        return store::Outcome::done;
    };
    const store::ElectChange admitted = elect.addVoterEntry(n, 1, 7, {}, admit);
    ASSERT_TRUE(admitted.done());
    EXPECT_EQ(admitted.issue.entryCount, 75);
}

// A damaged file: every change that would follow a bad link or count stops
// with an error before it writes anything.
struct DamageCase {
    const char* name;
    void (*damage)(Bytes&); // on the fixture: issue 1 with 80 entries (extensions 2, 3), issue 4
    store::Outcome (*act)(ElectFile&);
    enum { link, read, full } error;
};

void entriesBeyondChain(Bytes& b) {
    setU16At(b, at(1, 24), 200);
}
void loopingChain(Bytes& b) {
    setU16At(b, at(1, 24), 200);
    setU16At(b, at(3, 2), 2);
}
void extensionOfAnotherIssue(Bytes& b) {
    setU16At(b, at(1, 6), 4);
}
void chainIntoHeader(Bytes& b) {
    setU16At(b, at(1, 6), 0);
    setU16At(b, at(1, 24), 9);
}
void tailBeyondLastRecord(Bytes& b) {
    setU16At(b, listTailAt(0), 900);
}
void brokenPrevLink(Bytes& b) {
    setU16At(b, at(1, 2), 0);
}
void shortFile(Bytes& b) {
    b.resize(at(4, 0));
}
void lastRecordAtLimit(Bytes& b) {
    setU16At(b, lastRecordAt, 65535);
}
void settledCountTooHigh(Bytes& b) {
    setU16At(b, settledHeadAt, 4);
    setU16At(b, settledTailAt, 4);
    setU16At(b, settledCountAt, 11);
    b[at(4, 19)] = store::stateSettled;
    setU16At(b, at(1, 2), 0);
    setU16At(b, listTailAt(0), 1);
}

// Records that name issue 1 in their first field without being its
// extensions: the next issue of its list, and a settled issue that once was.
void nextIssueAsExtension(Bytes& b) {
    setU16At(b, at(1, 24), 20);
    setU16At(b, at(1, 6), 4);
}
void settledIssueAsExtension(Bytes& b) {
    nextIssueAsExtension(b);
    setU16At(b, at(1, 2), 0);
    b[at(4, 19)] = store::stateSettled;
}
void twoRecordLoop(Bytes& b) {
    setU16At(b, at(4, 2), 1);
    setU16At(b, at(1, 0), 4);
}

store::Outcome addEntry(ElectFile& e) {
    return e.addVoterEntry(1, 1, 500).status;
}
store::Outcome link(ElectFile& e) {
    return e.linkNewIssue(draftIssue(0, "Question")).status;
}
store::Outcome settleLast(ElectFile& e) {
    return e.settleIssue(4, 1, 1).status;
}
store::Outcome readLast(ElectFile& e) {
    (void)e.readElectRecord(4);
    return store::Outcome::done;
}
store::Outcome walkEntries(ElectFile& e) {
    return e.forEachVoterEntry(e.readElectRecord(1), [](std::size_t, const store::VoterEntry&) {});
}

class DamageTest : public ElectFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTest, StopsWithAnErrorAndWritesNothing) {
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 80; ++a)
        elect.addVoterEntry(n, 1, a);
    newIssue(elect, 0);
    Bytes damaged = bytes();
    ASSERT_EQ(u16At(damaged, lastRecordAt), 4);
    GetParam().damage(damaged);
    writeBytes(dir.electPath(), damaged);

    switch (GetParam().error) {
    case DamageCase::link:
        EXPECT_THROW(GetParam().act(elect), store::LinkError);
        break;
    case DamageCase::read:
        EXPECT_THROW(GetParam().act(elect), store::ElectReadError);
        break;
    case DamageCase::full:
        EXPECT_EQ(GetParam().act(elect), store::Outcome::fileFull);
        EXPECT_EQ(store::outcomeText(store::Outcome::fileFull), "The elect file is full.");
        break;
    }
    EXPECT_EQ(bytes(), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamageTest,
    ::testing::Values(
        DamageCase{"EntryCountBeyondChain", entriesBeyondChain, addEntry, DamageCase::link},
        DamageCase{"LoopingChain", loopingChain, addEntry, DamageCase::link},
        DamageCase{"LoopingChainWalk", loopingChain, walkEntries, DamageCase::link},
        DamageCase{"ExtensionOfAnotherIssue", extensionOfAnotherIssue, addEntry, DamageCase::link},
        DamageCase{"ChainIntoHeader", chainIntoHeader, addEntry, DamageCase::link},
        DamageCase{"TailBeyondLastRecord", tailBeyondLastRecord, link, DamageCase::link},
        DamageCase{"BrokenPrevLink", brokenPrevLink, settleLast, DamageCase::link},
        DamageCase{"NextIssueAsExtension", nextIssueAsExtension, addEntry, DamageCase::link},
        DamageCase{"SettledIssueAsExtension", settledIssueAsExtension, addEntry, DamageCase::link},
        DamageCase{"TwoRecordLoop", twoRecordLoop, settleLast, DamageCase::link},
        DamageCase{"ShortFileRead", shortFile, readLast, DamageCase::read},
        DamageCase{"ShortFileSettle", shortFile, settleLast, DamageCase::read},
        DamageCase{"NoRecordNumberLeft", lastRecordAtLimit, link, DamageCase::full},
        DamageCase{"SettledCountTooHigh", settledCountTooHigh, link, DamageCase::link}),
    [](const auto& param) { return std::string(param.param.name); });

// A link past the counted entries (an append cut short, or damage) is never
// trusted with the new entry: the 9th entry gets a fresh extension, and the
// record the stale link named, here the next issue, keeps its bytes.
TEST_F(ElectFileTest, TheNinthEntryNeverFollowsALinkBeyondTheCount) {
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 8; ++a)
        elect.addVoterEntry(n, 1, a);
    const std::uint16_t next = newIssue(elect, 0);
    Bytes damaged = bytes();
    setU16At(damaged, at(n, 6), next);
    writeBytes(dir.electPath(), damaged);

    ASSERT_TRUE(elect.addVoterEntry(n, 1, 500));
    const Bytes b = bytes();
    EXPECT_TRUE(std::equal(b.begin() + static_cast<std::ptrdiff_t>(at(next, 0)),
                           b.begin() + static_cast<std::ptrdiff_t>(at(next + 1, 0)),
                           damaged.begin() + static_cast<std::ptrdiff_t>(at(next, 0))));
    EXPECT_EQ(u16At(b, at(n, 6)), 3);
    EXPECT_EQ(u16At(b, at(3, 4)), 500);
    EXPECT_TRUE(
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath())).sound());
}

// System calls that fail on demand.
class FailingSysCalls : public platform::SysCalls {
  public:
    int failWrite = 0, failRead = 0;
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (failWrite != 0) return errno = failWrite, -1;
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        if (failRead != 0) return errno = failRead, -1;
        return SysCalls::pread(fd, buf, count, offset);
    }
};

TEST(ElectFileFailures, IoErrorsBecomeTheFailureBoxesWithExitCodeThree) {
    DataDir dir;
    FailingSysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});

    sys.failWrite = ENOSPC;
    try {
        newIssue(elect, 0);
        FAIL() << "the write failure was not reported";
    } catch (const store::ElectWriteError& e) {
        EXPECT_STREQ(e.what(), "Unable to write elect file.");
        EXPECT_EQ(e.error(), ENOSPC);
    }
    sys.failWrite = 0;
    sys.failRead = EIO;
    try {
        (void)elect.readElectHeader();
        FAIL() << "the read failure was not reported";
    } catch (const store::ElectReadError& e) {
        EXPECT_STREQ(e.what(), "Unable to read elect file.");
    }
    // The header lock was released on the way out.
    ElectFile other;
    sys.failRead = 0;
    other.openElectFile(dir.electPath(), shortWaitOptions());
    EXPECT_NO_THROW(store::ElectLock{other});
}

// A lock manager that has run out of locks (ENOLCK) for everything but the
// header, which is already held.
class NoNeighbourLocks : public platform::SysCalls {
  public:
    bool refuse = false;
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (refuse && lock->l_type != F_UNLCK && lock->l_start != platform::lockOffsetBase)
            return errno = ENOLCK, -1;
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// The header lock serialises every write; a neighbour's lock is only asked
// for. Once a change has begun to write, a neighbour's refused lock call must
// not leave it half done (a list cut after a settled issue).
TEST(ElectFileFailures, ANeighbourLockCallFailingMidwayLeavesNoHalfChange) {
    DataDir dir;
    NoNeighbourLocks sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    makeCategories(elect, dir, 1);
    for (int i = 0; i < 3; ++i)
        newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 8; ++a)
        elect.addVoterEntry(1, 1, a);

    sys.refuse = true;
    EXPECT_NO_THROW(newIssue(elect, 0));
    EXPECT_NO_THROW(elect.addVoterEntry(1, 1, 8));
    EXPECT_NO_THROW(elect.settleIssue(2, store::verdictAyes, 1));
    const store::CheckResult check =
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath()));
    EXPECT_TRUE(check.sound()) << (check.faults.empty() ? "" : check.faults[0]);
    EXPECT_EQ(check.activeIssues, (std::vector<std::uint16_t>{1, 3, 4}));
    EXPECT_EQ(check.extensions, 1u);
}

// Records the writes, flushes and header releases of every data file it
// serves. The journal's writes are left out: the mark that ends a change's
// journal needs no flush (a finished change found live is completed again).
class OrderSysCalls : public platform::SysCalls {
  public:
    std::string log;
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with(".jnl")) journal = fd;
        return fd;
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (fd != journal) log += 'w';
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    int fdatasync(int fd) override {
        log += 'f';
        return SysCalls::fdatasync(fd);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (lock->l_type == F_UNLCK && lock->l_start == platform::lockOffsetBase &&
            lock->l_len == store::electRecordSize)
            log += 'u';
        return SysCalls::fcntlLock(fd, command, lock);
    }
    int journal = -1;
};

// What a user is told is done is on disk before another workstation may
// change the file again: each change flushes after its last write and before
// the header lock goes.
TEST(ElectFileFlush, EveryChangeIsFlushedBeforeTheHeaderLockIsReleased) {
    DataDir dir;
    OrderSysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    store::CategoriesFile cats;
    store::CategoryTexts texts = cats.loadCategories(dir.catsPath(), 0, {&sys});
    struct Case {
        const char* what;
        std::function<void()> change;
    } const cases[] = {
        {"category", [&] { cats.appendCategory(elect, texts, "Roads"); }},
        {"new issue", [&] { newIssue(elect, 0); }},
        {"second issue", [&] { newIssue(elect, 0); }},
        {"eight votes",
         [&] {
             for (std::uint16_t a = 0; a < 8; ++a)
                 elect.addVoterEntry(1, 1, a);
         }},
        {"vote opening an extension", [&] { elect.addVoterEntry(1, 1, 8); }},
        {"edit",
         [&] {
             elect.updateIssue(1, [](store::IssueRecord& i) { store::setIssueText(i, "New"); });
         }},
        {"settlement", [&] { elect.settleIssue(1, store::verdictAyes, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys.log.clear();
        c.change();
        const std::size_t released = sys.log.rfind('u');
        ASSERT_NE(released, std::string::npos);
        const std::string held = sys.log.substr(0, released);
        const std::size_t lastWrite = held.rfind('w'), lastFlush = held.rfind('f');
        ASSERT_NE(lastWrite, std::string::npos) << sys.log;
        EXPECT_TRUE(lastFlush != std::string::npos && lastFlush > lastWrite) << sys.log;
    }
}

} // namespace

namespace {

// Counts the reads of each record of the data file (not the journal's).
class ReadCountSysCalls : public platform::SysCalls {
  public:
    std::map<off_t, int> reads;
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (fd >= 0 && std::string_view(path).ends_with(".jnl")) journal = fd;
        return fd;
    }
    ssize_t pread(int fd, void* buf, std::size_t count, off_t offset) override {
        if (fd != journal) ++reads[offset];
        return SysCalls::pread(fd, buf, count, offset);
    }
    int journal = -1;
};

// On a network share every read is a round trip to the server: a vote reads
// each record it needs once under the header lock, its journal included.
TEST(ElectFileReads, AVoteReadsEachRecordOnceUnderTheHeaderLock) {
    DataDir dir;
    ReadCountSysCalls sys;
    ElectFile elect;
    elect.openElectFile(dir.electPath(), {&sys});
    makeCategories(elect, dir, 1);
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t a = 0; a < 20; ++a) // 8 in the issue, 12 in its extension
        ASSERT_TRUE(elect.addVoterEntry(n, 0, a));
    for (const std::uint16_t account : {std::uint16_t{30}, std::uint16_t{15}}) {
        SCOPED_TRACE(account); // an entry appended, an invitation filled
        sys.reads.clear();
        ASSERT_TRUE(elect.addVoterEntry(n, 1, account));
        EXPECT_EQ(sys.reads.size(), 3u); // the header, the issue, its extension
        for (const auto& [offset, count] : sys.reads)
            EXPECT_EQ(count, 1) << "record at " << offset;
    }
    // What the vote wrote is read back from the file in the next change.
    sys.reads.clear();
    EXPECT_EQ(elect.readElectRecord(n).entryCount, 21);
}

} // namespace

namespace {

// A category index beyond the 64 lists is refused before anything is read
// or written, where an issue is linked and where it is settled (a damaged
// record's category must not index past the lists).
TEST_F(ElectFileTest, ACategoryBeyondTheListsIsRefusedWhereIssuesAreLinkedAndSettled) {
    const std::uint16_t n = newIssue(elect, 0);
    const Bytes before = bytes();
    for (const std::uint16_t category : {std::uint16_t{64}, std::uint16_t{65535}}) {
        SCOPED_TRACE(category);
        EXPECT_ANY_THROW(elect.linkNewIssue(draftIssue(category, "Beyond")));
        EXPECT_EQ(bytes(), before);

        Bytes damaged = before;
        setU16At(damaged, at(n, 10), category);
        writeBytes(dir.electPath(), damaged);
        EXPECT_THROW(elect.settleIssue(n, store::verdictAyes, 1), store::LinkError);
        EXPECT_EQ(bytes(), damaged);
        writeBytes(dir.electPath(), before);
    }
}

} // namespace
