/*
 * Checks where voter entries land in an issue's records and what a concurrent or refused change
 * may touch. The tests make changes through one open elect file, sometimes with a second one or
 * with child processes working on the same data, and then read the raw bytes back. Fixed offsets
 * into a record stand for its fields, so a change of layout shows up here as well as a change of
 * behaviour. Entry numbers count from 0 across the chain: 0 to 7 lie in the issue, 8 to 71 in its
 * first extension, and 72 onwards in the second.
 */
#include "store/elect_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "store/elect_check.h"
#include "tests/store/elect_file_fixture.h"

namespace {

using namespace elect_test;
using store::ElectFile;

// One voter is added at a time and the file is read after each, so the moment an extension appears
// is pinned down, not just the final shape. Accounts run from 100 to 172, which makes entry i
// belong to account 100 + i.
TEST_F(ElectFileTest, EntriesGrowIntoExtensionsAtTheNinthAndSeventyThird) {
    const std::uint16_t n = newIssue(elect, 0);
    for (std::uint16_t i = 0; i < 73; ++i) {
        ASSERT_TRUE(elect.addVoterEntry(n, 1, static_cast<std::uint16_t>(100 + i)));
        const Bytes b = bytes();
        if (i == 7) {
            EXPECT_EQ(u16At(b, at(n, 6)), 0) << "8 entries fit in the issue";
            EXPECT_EQ(u16At(b, at(n, 32 + 7 * 4)), 107);
        }
        // The issue's link at offset 6 now names record 2. That extension's first field points
        // back to the issue, and its entries start at offset 4.
        if (i == 8) {
            EXPECT_EQ(u16At(b, at(n, 6)), 2) << "the 9th entry opens an extension";
            EXPECT_EQ(u16At(b, at(2, 0)), n);
            EXPECT_EQ(u16At(b, at(2, 4)), 108);
            EXPECT_EQ(u16At(b, at(2, 6)), 1);
        }
    }
    const Bytes b = bytes();
    EXPECT_EQ(u16At(b, at(n, 24)), 73);
    // Extensions form a chain: offset 2 of the first names the second, whose offset 0 points back
    // to the first and not to the issue.
    EXPECT_EQ(u16At(b, at(2, 2)), 3) << "the 73rd opens a second extension";
    EXPECT_EQ(u16At(b, at(3, 0)), 2);
    EXPECT_EQ(u16At(b, at(3, 4)), 172);
    // The last of the first extension's 64 slots is entry 8 + 63 = 71, hence account 171; account
    // 172 then starts record 3.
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

// An invitation is an entry with value 0. A vote by an invited account overwrites that entry in
// place, so the count stays the same; it grows when the account has no invitation left to fill.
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
    // Ten invitations, of which two were turned into votes, plus one appended vote make 11
    // entries.
    EXPECT_EQ(u16At(b, at(n, 24)), 11);
    EXPECT_EQ(u16At(b, at(n, 32 + 2 * 4 + 2)), 2);
    const std::uint16_t x = u16At(b, at(n, 6));
    // Account 10's entry 9 is slot 1 of the extension (9 - 8). Account 3's second vote is entry
    // 10, so slot 2.
    EXPECT_EQ(u16At(b, at(x, 4 + 1 * 4)), 10);
    EXPECT_EQ(u16At(b, at(x, 4 + 1 * 4 + 2)), 4);
    EXPECT_EQ(u16At(b, at(x, 4 + 2 * 4)), 3);
    EXPECT_EQ(u16At(b, at(x, 4 + 2 * 4 + 2)), 5);
}

TEST_F(ElectFileTest, AHeldCopyNeverOverwritesAVoteOrInvitation) {
    // The visit lock is held for the rest of the test, yet the other workstation's entries below
    // still go through: it does not keep entries out.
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
    // The copy in hand still says there are no entries. Storing it whole would wipe out the two
    // just added, so the settings alone are taken from it and the rest stays as the file has it.
    ASSERT_TRUE(elect.updateIssueFields(n, shown, store::IssueFields::settings));
    // The window's own vote, counted on the fresh copy.
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 42,
                                    [](store::IssueRecord& fresh) { store::countVote(fresh, 1); }));

    const store::IssueRecord stored = recordIn(bytes(), n).issue();
    EXPECT_EQ(store::issueText(stored), "New text");
    EXPECT_EQ(stored.entryCount, 3);
    EXPECT_EQ(stored.nayCount, 1);
    EXPECT_EQ(stored.castCount, 1);
    EXPECT_EQ(stored.entries[0].account, 40);
    EXPECT_EQ(stored.entries[1].account, 41);
    EXPECT_EQ(stored.entries[2].account, 42);
}

TEST_F(ElectFileTest, AnEditThatWouldEmptyAVoteCastMeanwhileIsRefusedUnderTheLock) {
    const std::uint16_t n = newIssue(elect, 0, "Pick", store::kindSelection); // 5 outcomes
    // Nine invitations put account 108 in entry 8, the first one outside the issue record. The
    // refusal therefore has to look through the extension too.
    for (std::uint16_t a = 100; a < 109; ++a)
        ASSERT_TRUE(elect.addVoterEntry(n, 0, a));
    // The referee's form opened on invitations alone...
    const store::IssueRecord shown = elect.readElectRecord(n);
    // ...when another workstation's vote for outcome 4 fills entry 8, in the
    // extension.
    ElectFile other;
    openOther(other);
    ASSERT_TRUE(other.addVoterEntry(n, 4, 108));
    const Bytes voted = bytes();

    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint16_t outcomes;
        store::Outcome expected;
    };
    // The vote is for outcome 4, so a limit of 3 would orphan it while 4 still holds it. The
    // accepted case must stay last, because it changes the bytes the refused ones are compared
    // with.
    const Case cases[] = {
        {"yes/no", store::kindYesNo, 1, store::Outcome::kindVoted},
        {"3 outcomes", store::kindSelection, 3, store::Outcome::outcomesVoted},
        {"4 outcomes", store::kindSelection, 4, store::Outcome::done},
    };
    for (const Case& c : cases) {
        store::IssueRecord edited = shown;
        edited.kind = c.kind;
        edited.outcomeCount = c.outcomes;
        const store::ElectChange change =
            elect.updateIssueFields(n, edited, store::IssueFields::settings);
        EXPECT_EQ(change.status, c.expected) << c.name;
        if (c.expected == store::Outcome::done) break;
        EXPECT_EQ(bytes(), voted) << c.name << ": nothing written";
        EXPECT_EQ(change.issue.outcomeCount, 5) << c.name << ": the issue as found";
    }
    EXPECT_EQ(recordIn(bytes(), n).issue().outcomeCount, 4);
}

TEST_F(ElectFileTest, AChangeCannotTouchLinksEntriesOrSettlement) {
    newIssue(elect, 0);
    const std::uint16_t n = newIssue(elect, 0);
    elect.addVoterEntry(n, 1, 7);
    const Bytes before = bytes();
    // Of all the fields set here, the referee, at offset 16, is the one that may reach the file.
    // The issue made first gives this one a neighbour in its category's list, so a leaked link
    // would do real damage.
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
    // The pipe serves as a starting gate. Nothing is ever written to it: a child's read returns 0
    // once no process holds the write end any more, which is why each child closes its own copy
    // before reading.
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
                // Opened after the fork, so that each process works through its own open file and
                // not one inherited from the parent.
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
            // Leaves without unwinding into the test runner, whose fixture and remaining tests
            // belong to the parent.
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
    // 4 processes with 20 accounts each give 80 entries, enough to open both extensions while the
    // processes compete. An invitation missed by its own vote would show as extra entries.
    ASSERT_EQ(entries.size(), std::size_t{processes * perProcess / 2});
    std::vector<std::pair<int, int>> got, expected;
    for (const auto& e : entries)
        got.emplace_back(e.account, e.value);
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess / 2; ++i)
            expected.emplace_back(1000 * (p + 1) + i, 1 + p);
    // The order in the file depends on how the processes interleaved, so it is sorted away; the
    // expected pairs are already built in ascending order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(ElectFileTest, AnEntryCheckSeesTheAccountsEntriesAndItsRefusalWritesNothing) {
    const std::uint16_t n = newIssue(elect, 0);
    // Account 7: an aye inline, an invitation and a nay past entry 72.
    ASSERT_TRUE(elect.addVoterEntry(n, 1, 7).done());
    // With account 7's aye as entry 0, these 72 fill entries 1 to 72. Its invitation and nay
    // become entries 73 and 74, both in the second extension.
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
    // The aye counts as a vote and the nay separately; the pending invitation adds to neither.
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
    // Still the 75 entries there were before: 1 + 72 + 2.
    EXPECT_EQ(admitted.issue.entryCount, 75);
}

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
    // The issue holds 8 entries, so its extension link should be 0. Pointing it at the next issue,
    // record 2, would send a trusting append into that issue's bytes.
    setU16At(damaged, at(n, 6), next);
    writeBytes(dir.electPath(), damaged);

    ASSERT_TRUE(elect.addVoterEntry(n, 1, 500));
    const Bytes b = bytes();
    EXPECT_TRUE(std::equal(b.begin() + static_cast<std::ptrdiff_t>(at(next, 0)),
                           b.begin() + static_cast<std::ptrdiff_t>(at(next + 1, 0)),
                           damaged.begin() + static_cast<std::ptrdiff_t>(at(next, 0))));
    // Records 1 and 2 are the two issues, so the fresh extension is record 3 and its link replaces
    // the stale one.
    EXPECT_EQ(u16At(b, at(n, 6)), 3);
    EXPECT_EQ(u16At(b, at(3, 4)), 500);
    EXPECT_TRUE(
        store::checkDataFiles(store::readDataFiles(dir.electPath(), dir.catsPath())).sound());
}

} // namespace
