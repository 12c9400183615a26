/*
 * Feeds voter entries through walk and checks what they leave in ws->tally: the counters, the text
 * lines, and the dialog that showTally draws from them. Each test sets up its issue with
 * selectionIssue or yesNoIssue before walk, because the kind of issue and its number of outcomes
 * decide how an entry's value counts. The lines outlast the dialog and go when leaveIssue is
 * called.
 */
#include "issues/tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/issues/issue_window_fixture.h"
#include "tv/keys.h"

namespace {

class TallyTest : public issues_test::IssueWindowFixture {
  protected:
    // Copies the text into strings, so a result taken earlier stays valid after leaveIssue empties
    // the collection.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (ccIndex i = 0; i < ws->tally.tallyLines().getCount(); ++i)
            out.emplace_back(ws->tally.tallyLines().at(i));
        return out;
    }
    void showUntilInputEnds() {
        runUntilInputEnds([&] { showTally(app, *ws, issue); });
    }
};

TEST_F(TallyTest, CountersFollowTheEntriesOfTheCurrentAccount) {
    selectionIssue(6, 3);
    // Account 1 is the current one: its values 2, 2 and 5 give myVotes 3. The outcome totals take
    // in other accounts too, so outcome 5 gets one vote from account 3 and one from account 1. The
    // two zeros are pending and add nothing to outcomeVotes[0].
    walk({entry(1, 2), entry(1, 2), entry(3, 5), entry(1, 5), entry(2, 0), entry(4, 0)});
    EXPECT_EQ(ws->tally.myVotes, 3);
    EXPECT_EQ(ws->tally.myNays, 0);
    EXPECT_EQ(ws->tally.pendingCount, 2);
    EXPECT_EQ(ws->tally.outcomeVotes[2], 2);
    EXPECT_EQ(ws->tally.outcomeVotes[5], 2);
    EXPECT_EQ(ws->tally.outcomeVotes[0], 0);

    yesNoIssue();
    // The counters start afresh here: pendingCount is 1 for the single zero, not 3 with the two
    // from the walk before.
    walk({entry(1, -1), entry(3, 1), entry(1, 0)});
    EXPECT_EQ(ws->tally.myVotes, 0);
    EXPECT_EQ(ws->tally.myNays, 1);
    EXPECT_EQ(ws->tally.pendingCount, 1);
    EXPECT_EQ(ws->tally.outcomeVotes[1], 0) << "a yes/no issue counts no outcomes";
}

// A value from a damaged record that names no outcome of the issue counts
// for none (and writes nowhere); its line still shows it.
TEST_F(TallyTest, AValueThatNamesNoOutcomeCountsForNone) {
    selectionIssue(12, 1);
    // With 12 outcomes, 13 is the first value too high and 12 the last that counts, so the loop
    // below expects a single vote, at index 12.
    walk({entry(2, -1), entry(2, 13), entry(2, 366), entry(2, 32767), entry(2, -32768),
          entry(2, 12)});
    for (std::size_t k = 0; k < ws->tally.outcomeVotes.size(); ++k)
        EXPECT_EQ(ws->tally.outcomeVotes[k], k == 12 ? 1 : 0) << k;
    EXPECT_EQ(lines()[1], "  2 Fred Bloggs               13");
    EXPECT_EQ(lines()[4], "  5 Fred Bloggs               -32768");

    selectionIssue(400, 1); // more outcomes than an issue can have
    // 366 and 399 are below this issue's 400 outcomes, yet 365 is the highest that counts.
    walk({entry(2, 365), entry(2, 366), entry(2, 399)});
    EXPECT_EQ(ws->tally.outcomeVotes[365], 1);
    EXPECT_EQ(ws->tally.outcomeVotes[0], 0);
}

TEST_F(TallyTest, APrivateIssueListsItsInvitationsUnderFor) {
    yesNoIssue().flags = store::flagPrivate;
    walk({entry(2, 0), entry(3, 1), entry(0, 0), entry(1, -1)});
    showUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(12, 2, 63, 23), R"(
╔═[■]═════════════════ Tally ═════════════════════╗
║  #  Name                    For      Against    ▲
║   1 Fred Bloggs              0                  ■
║   2 Ada Lovelace             1                  ▒
║   3 Program Manager          0                  ▒
║   4 Joan Smith                        1         ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                                                 ▒
║                  OK   ▄                         ▒
║                ▀▀▀▀▀▀▀▀                         ▼
╚═════════════════════════════════════════════════╝)");
    // The Enter is queued before showTally, which needs it to close the dialog and return.
    screen.key(kbEnter);
    showTally(app, *ws, issue);
    EXPECT_EQ(ws->tally.tallyLines().getCount(), 4) << "the lines stay for another Tally";
}

TEST_F(TallyTest, SelectionLinesShowTheOutcomeAndCutLongNames) {
    name(2, "Bartholomew Fitzwilliams1"); // 25 characters, as a damaged file may hold
    selectionIssue(6, 3);
    walk({entry(2, 2), entry(9, 5)});
    showUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(12, 2, 63, 6), R"(
╔═[■]═════════════════ Tally ═════════════════════╗
║  #  Name                   Choice               ▲
║   1 Bartholomew Fitzwilliams  2                 ■
║   2 account #9                5                 ▒)");
}

// Numbers are padded to three places, so text order matches number order up to 999. "1000" then
// sorts right after "100 ", since a space comes before a digit, and "1001" before "101 ", since
// the third character decides.
TEST_F(TallyTest, EntriesPast999TakeTheirPlaceByText) {
    yesNoIssue();
    std::vector<store::VoterEntry> entries(1001, entry(3, 1));
    walk(entries);
    const std::vector<std::string> shown = lines();
    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(shown.size(), 1001u);
    EXPECT_EQ(shown[99], "100 Ada Lovelace             1");
    EXPECT_EQ(shown[100], "1000 Ada Lovelace             1");
    EXPECT_EQ(shown[101], "1001 Ada Lovelace             1");
    EXPECT_EQ(shown[102], "101 Ada Lovelace             1");
    ws->tally.leaveIssue();
    EXPECT_EQ(ws->tally.tallyLines().getCount(), 0);
}

} // namespace
