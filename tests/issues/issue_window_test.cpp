/*
 * Checks the issue window: what it draws for an issue's kind, hours, state and viewer, which
 * command it returns, and what it leaves in the record and in the showing data. A test builds the
 * record, adjusts its fields, lets walk count the entries into the workstation's tally, queues
 * keys and then runs the window. That order matters, because the builders reset the whole record
 * and the window draws from both record and tally. The clock stands at 14:30 on the day of the
 * vote, so moving a start or end hour around 14 selects the state. Pictures are compared once the
 * queued input has run out, commands when the window returns by itself.
 */
#include "issues/issue_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/commands.h"
#include "tests/issues/issue_window_fixture.h"
#include "tv/keys.h"

namespace {

class IssueWindowTest : public issues_test::IssueWindowFixture {
  protected:
    // Takes the kind as a plain number so that tables and loops can supply it. The tests use 0 for
    // the preview, 1 for browsing with a vote, 4 for settled issues and 7 for the referee. The
    // record is the fixture's own, so a state the window works out can be read from it afterwards.
    ushort show(std::uint16_t kind) {
        return displayIssue(app, *ws, static_cast<ScanKind>(kind), issue, shown);
    }
    // For tests that look at the picture: the keys queued so far are played, none of them needs to
    // close the window, and the command is dropped. A test that needs the command calls show with
    // keys that end it.
    void showUntilInputEnds(std::uint16_t kind) {
        runUntilInputEnds([&] { show(kind); });
    }
    // Lives as long as the test, not the single call, so a test that shows the window in a loop
    // clears castValue first where a stale value could be mistaken for a result.
    IssueShowing shown;
};

TEST_F(IssueWindowTest, OpenYesNoIssueCountsOneAyeTwoNaysAndOffersTheVote) {
    // walk does not count nays into the record, so nayCount is set by hand to agree with the two
    // entries of value -1 below. The one entry of value 1 gives the single aye.
    yesNoIssue().nayCount = 2;
    walk({entry(2, 1), entry(3, -1), entry(0, -1)});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(0, 22), R"(
╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗
║                   Public Yes/no Roads #7 by Fred Bloggs.                   ║
║                                                                            ║
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║
║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ║
║   Votes are to be cast in support of or against the following outcome:     ║
║  ┌────────────────────────────────────────────────────────────┐            ║
║  │Shall we pave Mill Lane?                                    │   Tally  ▄ ║
║  │                                                            │   ▀▀▀▀▀▀▀▀ ║
║  │                                                            │            ║
║  │                                                            │    Next  ▄ ║
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   1 aye have been cast, and 2 nays.                                        ║
║                                                                            ║
║                                                                   Vote     ║
║                                                               (•) Skip     ║
║                                                               ( ) Yes      ║
║                                                               ( ) No       ║
║                                                               ( ) Cancel   ║
║                                                                            ║
╚════════════════════════════════════════════════════════════════════════════╝)");
}

// The clock's 14:30 lies before the start hour of 15, so the vote buttons are missing while the
// count line is still drawn.
TEST_F(IssueWindowTest, BeforeItsStartHourAnIssueOffersNoVoteAndKeepsItsState) {
    store::IssueRecord& stored = yesNoIssue();
    store::setIssueState(stored, store::stateNotOpen);
    stored.state |= 0x50; // high bits: kept by every state change
    store::setDateHour(stored.startHour, "2026/03/10-15");
    walk({});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(11, 20), R"(
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                                       ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║)");
    // The low part stays 0, not open, and the 0x50 above it survives. An update that wrote the
    // bare state number would leave 0 here.
    EXPECT_EQ(issue.state, 0x50);
    // On an open issue the same two keys choose Yes and cast a vote. Here there is nothing for
    // Down to move, and Enter merely goes on to the next issue.
    screen.key(kbDown).key(kbEnter);
    EXPECT_EQ(show(1), cmOK);
}

// The end hour is exclusive: at 14:30 an issue ending at hour 14 is closed already, though one
// starting at hour 14 is open. The stored 0x52 becomes 0x53, so only the low part moves from open
// to closed.
TEST_F(IssueWindowTest, AtTheEndHourVotingIsClosed) {
    store::IssueRecord& stored = yesNoIssue();
    stored.state = 0x52;
    store::setDateHour(stored.endHour, "2026/03/10-14");
    walk({});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(11, 14), R"(
║  └──────────────────────────Closed────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                                       ║)");
    EXPECT_FALSE(shows("( ) Yes"));
    EXPECT_EQ(issue.state, 0x53);
}

// The window works the state out anew from the hours whatever was stored, backwards as well as
// forwards; only a settled issue is exempt. The last column is the value expected in the record
// after the window has closed.
TEST_F(IssueWindowTest, TheStateOfAnUnsettledIssueFollowsItsHours) {
    struct Case {
        std::uint8_t stored;
        const char* start;
        const char* end;
        std::uint8_t shown;
    };
    // The numbers are 0 for not open, 2 for open, 3 for closed and 4 for settled. With the clock
    // at 14:30, hours 14 to 15 give 2, 10 to 14 give 3 and 15 to 18 give 0. The settled row has an
    // end hour of 12, which would give 3 if the hours were allowed to decide.
    const Case cases[] = {
        {0, "2026/03/10-14", "2026/03/10-15", 2}, // the start hour itself is open
        {0, "2026/03/10-10", "2026/03/10-14", 3}, // straight from 0 to closed
        {3, "2026/03/10-10", "2026/03/10-18", 2}, // its end hour moved later: open again
        {2, "2026/03/10-15", "2026/03/10-18", 0}, // its start hour moved later
        {9, "2026/03/10-10", "2026/03/10-18", 2}, // a damaged state
        {4, "2026/03/10-10", "2026/03/10-12", 4}, // a settled issue keeps its state
        {0, "2026/03/10-15", "2026/03/10-18", 0}, // not yet
    };
    for (const Case& c : cases) {
        store::IssueRecord& stored = yesNoIssue();
        stored.state = c.stored;
        store::setDateHour(stored.startHour, c.start);
        store::setDateHour(stored.endHour, c.end);
        walk({});
        // Enter alone leaves the buttons, where there are any, on Skip. The window therefore
        // returns cmOK in open and closed rounds alike, and the loop needs no special case.
        screen.key(kbEnter);
        EXPECT_EQ(show(1), cmOK);
        EXPECT_EQ(issue.state, c.shown) << c.start << " " << c.end;
    }
}

// A closed issue whose end hour was moved later is open again: its frame
// and its controls go by the hours, as the Open browse and the vote do.
TEST_F(IssueWindowTest, AClosedIssueWhoseEndHourMovedLaterIsOpenAgain) {
    // Only the stored state says closed; the end hour is still the builder's 18, which lies after
    // 14:30.
    store::setIssueState(yesNoIssue(), store::stateClosed);
    walk({});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(11, 20), R"(
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                                       ║
║                                                                            ║
║                                                                   Vote     ║
║                                                               (•) Skip     ║
║                                                               ( ) Yes      ║
║                                                               ( ) No       ║
║                                                               ( ) Cancel   ║)");
    EXPECT_EQ(store::issueState(issue), store::stateOpen);
    // Goes beyond the picture: the buttons must also work, so Down to Yes and Enter have to give a
    // vote.
    screen.key(kbDown).key(kbEnter);
    EXPECT_EQ(show(1), cmVoteCast);
}

// The logged-in user is account 1, so it is the second entry that counts as the viewer's own vote.
// The first entry has the value 0 and adds to neither side, which is why the count line says one
// vote and not two.
TEST_F(IssueWindowTest, AVoterWhoVotedSeesHowInsteadOfTheButtons) {
    struct Case {
        int value;
        const char* rows;
    };
    // The sentence stands in a different row for each side: directly below the counts for an aye,
    // two rows further down for a nay. The blank rows are part of what is checked.
    const Case cases[] = {
        {1, "║   1 aye have been cast, and 0 nays.                                        ║\n"
            "║   You have voted `Aye'.                                                    ║\n"
            "║                                                                            ║\n"
            "║                                                                            ║\n"
            "║                                                                            ║\n"},
        {-1, "║   0 ayes have been cast, and 1 nay.                                        ║\n"
             "║                                                                            ║\n"
             "║                                                                            ║\n"
             "║   You have voted `Nay'.                                                    ║\n"
             "║                                                                            ║\n"},
    };
    for (const Case& c : cases) {
        // Set to match the viewer's entry, and read again at the end of the round to show that
        // neither key sequence changed it.
        yesNoIssue().nayCount = static_cast<std::uint16_t>(c.value < 0 ? 1 : 0);
        walk({entry(3, 0), entry(1, c.value)});
        showUntilInputEnds(1);
        EXPECT_SCREEN_AT(screen, windowArea(13, 18), c.rows);
        screen.key(kbDown).key(kbEnter);
        EXPECT_EQ(show(1), cmOK) << "the hidden buttons take no vote";
        // Alt-N is Next's hot key, never the hidden buttons' "No".
        screen.key(kbAltN);
        EXPECT_EQ(show(1), cmOK);
        EXPECT_EQ(shown.castValue, 0);
        EXPECT_EQ(issue.nayCount, c.value < 0 ? 1 : 0);
    }
}

// Each Down moves the choice one button on from Skip, so the number of presses is also the choice
// expected: 1 is Yes and casts 1, 2 is No and casts -1. Skip and Cancel, at 0 and 3, both leave
// with cmOK and no value.
TEST_F(IssueWindowTest, AYesNoVoteIsReportedAsTheValueCast) {
    struct Case {
        int downs;
        ushort command;
        int castValue;
    };
    const Case cases[] = {{0, cmOK, 0}, {1, cmVoteCast, 1}, {2, cmVoteCast, -1}, {3, cmOK, 0}};
    for (const Case& c : cases) {
        yesNoIssue();
        walk({});
        // The fourth round expects 0 straight after the third has left -1, so without this the
        // check could be reading the round before.
        shown.castValue = 0;
        for (int i = 0; i < c.downs; ++i)
            screen.key(kbDown);
        screen.key(kbEnter);
        EXPECT_EQ(show(1), c.command);
        EXPECT_EQ(shown.castValue, c.castValue);
        EXPECT_EQ(shown.data.choice, c.downs);
        // Displaying an issue only reports the viewer's wish through the command and castValue.
        // Counting here as well would enter the vote twice once the store has done its part.
        EXPECT_EQ(issue.castCount + issue.nayCount, 0) << "the store counts the vote";
        // A yes/no issue has no list of outcomes, and the data handed back holds no pointer to
        // one.
        EXPECT_EQ(shown.data.outcomeList, nullptr);
    }
}

// The issue is open and the keys are those that cast an aye under kind 1, so the kind alone makes
// the difference. Under 7 the buttons are there, but they stand for a settlement and not for a
// vote.
TEST_F(IssueWindowTest, OnlyBrowsingKindsVoteInThePeriod) {
    for (std::uint16_t kind : {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{7}}) {
        yesNoIssue();
        walk({});
        shown.castValue = 0;
        screen.key(kbDown).key(kbEnter);
        EXPECT_EQ(show(kind), cmOK) << kind;
        EXPECT_EQ(shown.castValue, 0);
    }
}

// Four entries give three votes placed, because the entry of value 0 chooses no outcome. One of
// the three is account 1's, the viewer's, which leaves 2 of the 3 allowed. The vote for outcome 12
// lies below the rows in view; those for 2 and 5 show in the list.
TEST_F(IssueWindowTest, SelectionIssueOfTwelveOutcomesListsThemUnderNoVote) {
    selectionIssue(12, 3);
    walk({entry(1, 2), entry(3, 5), entry(2, 12), entry(0, 0)});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(12, 21), R"(
║   Each voter has 3 votes.  There are 12 possible outcomes.                 ▒
║   You may select more than one outcome.       Choice #Votes                ▒
║                                                 NO VOTE                    ▒
║   3 votes have been placed.                    01    0                     ▒
║   You have 2 votes remaining.                  02    1                     ▒
║                                                03    0                     ▒
║                                                04    0                     ▒
║                                                05    1                     ▒
║                                                06    0                     ▼)");
}

// The width comes from the outcome count and not from the number in the row: 9 outcomes give 1,
// while 100 give 001. Numbers of equal width keep the vote column straight.
TEST_F(IssueWindowTest, OutcomeNumbersTakeTheDigitsOfTheCount) {
    struct Case {
        int outcomes;
        int votesPerVoter;
        const char* rows;
    };
    const Case cases[] = {
        {9, 1,
         "Each voter has 1 vote.  There are 9 possible outcomes.\n"
         "You may select only one outcome.            Choice #Votes\n NO VOTE\n1    0\n2    0\n3   "
         " 0\n4    0\n5    0\n6    0"},
        {100, 1,
         "Each voter has 1 vote.  There are 100 possible outcomes.\n"
         "You may select only one outcome.            Choice #Votes\n NO VOTE\n001    0\n002    "
         "0\n003    0\n004    0\n005    0\n"
         "006    0"},
    };
    for (const Case& c : cases) {
        selectionIssue(c.outcomes, c.votesPerVoter);
        walk({});
        showUntilInputEnds(1);
        // Screen rows are window rows plus 2, so the first region holds window rows 12 and 13, the
        // two sentences with the list's heading, and the second the first seven list rows.
        std::string rows = screen.region(5, 14, 64, 16) + "\n" + screen.region(50, 16, 59, 23);
        EXPECT_EQ(rows, c.rows);
    }
}

// Both entries belong to the viewer and an issue of two votes per voter has been built, so nothing
// remains. Two votes for the same outcome count as two.
TEST_F(IssueWindowTest, AVoterWhoUsedAllVotesIsRefusedAndMayStillMoveOn) {
    selectionIssue(4, 2);
    walk({entry(1, 3), entry(1, 3)});
    showUntilInputEnds(1);
    EXPECT_SCREEN_AT(screen, windowArea(16, 17), R"(
║   You have already voted.                      2    0                      ▒)");

    // A run ends with its keys and the next one opens the window again, so each sequence below
    // repeats the way from the start: Down to outcome 1, Enter to be refused, and then one step
    // more than the run before.
    screen.key(kbDown).key(kbEnter);
    showUntilInputEnds(1);
    EXPECT_TRUE(shows("Sorry, you've no more votes."));

    // After the box the window is back with outcome 1 still chosen: Next is
    // refused again.
    screen.key(kbDown).key(kbEnter).key(kbEnter);
    showUntilInputEnds(1);
    EXPECT_FALSE(shows("Sorry"));
    EXPECT_TRUE(shows("Display an Issue"));
    screen.key(kbDown).key(kbEnter).key(kbEnter).key(kbEnter);
    showUntilInputEnds(1);
    EXPECT_TRUE(shows("Sorry, you've no more votes."));

    // " NO VOTE" moves on.
    screen.key(kbDown).key(kbEnter).key(kbEnter).key(kbUp).key(kbEnter);
    // The second Enter closes the box, Up goes from outcome 1 back to the first row, and the last
    // Enter leaves. The refusal thus depends on the focused row and does not hold the viewer in
    // the window.
    EXPECT_EQ(show(1), cmOK);
    EXPECT_EQ(shown.data.outcomeFocus, 0);
    EXPECT_EQ(shown.castValue, 0);
}

// List row 0 is NO VOTE, so a row's index is also its outcome number: two presses of Down reach
// row 2 and cast 2. The viewer has used one of two votes, so this one is still accepted.
TEST_F(IssueWindowTest, ASelectionVoteGoesToTheFocusedOutcome) {
    selectionIssue(4, 2);
    walk({entry(1, 3)});
    shown.castValue = 0;
    screen.key(kbDown).key(kbDown).key(kbEnter);
    EXPECT_EQ(show(1), cmVoteCast);
    EXPECT_EQ(shown.castValue, 2);
    EXPECT_EQ(issue.castCount, 0) << "the store counts the vote";
}

// The lower edge of the question's frame carries the verdict. For a yes/no issue 1 and 2 name the
// winning side, while 3 and 0 both read as canceled. A selection issue names its winning outcome
// unless the verdict is 3.
TEST_F(IssueWindowTest, ASettledIssueShowsItsVerdict) {
    struct Case {
        std::uint16_t kind;
        std::uint16_t verdict;
        const char* bottom;
    };
    const Case cases[] = {
        {store::kindYesNo, 1, "└────────────────────The Ayes have it────────────────────────┘"},
        {store::kindYesNo, 2, "└────────────────────The Nays have it────────────────────────┘"},
        {store::kindYesNo, 3, "└────────────────────Canceled────────────────────────────────┘"},
        {store::kindYesNo, 0, "└────────────────────Canceled────────────────────────────────┘"},
        {store::kindSelection, 3, "└────────────────────Canceled────────────────────────────────┘"},
        {store::kindSelection, 1, "└────────────────────Settled #4──────────────────────────────┘"},
    };
    for (const Case& c : cases) {
        // Both builders return a reference to the fixture's one record, so the conditional yields
        // a reference too, and the fields set through it reach the issue that is shown.
        store::IssueRecord& stored =
            c.kind == store::kindSelection ? selectionIssue(6, 1) : yesNoIssue();
        stored.verdict = c.verdict;
        // Set in every round, but only the settled selection issue may print it; on a yes/no issue
        // the number must not appear.
        stored.winningOutcome = 4;
        store::setIssueState(stored, store::stateSettled);
        walk({entry(2, c.kind == store::kindSelection ? 4 : 1)});
        runUntilInputEnds([&] { show(4); });
        EXPECT_EQ(screen.region(4, 13, 66, 14), c.bottom) << c.kind << " " << c.verdict;
        EXPECT_FALSE(shows("NO VOTE"));
    }
}

// Votes left mean something only while the issue is still to be voted on:
// open, or not yet open.
TEST_F(IssueWindowTest, OnceClosedOrSettledNothingIsSaidOfVotesRemaining) {
    // The viewer has used one of two votes in each case, so one is left by arithmetic throughout.
    // Only the first picture may say so; the other two keep that row blank.
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint8_t state;
        const char* end;
        const char* rows;
    };
    const Case cases[] = {
        {"not yet open", 1, store::stateNotOpen, "2026/03/10-18", R"(
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║   Each voter has 2 votes.  There are 3 possible outcomes.                  ║
║   You may select more than one outcome.                                    ║
║                                                                            ║
║   1 vote has been placed.                                                  ║
║   You have 1 vote remaining.                                               ║
║                                                                            ║)"},
        {"closed", 1, store::stateOpen, "2026/03/10-12", R"(
║  └──────────────────────────Closed────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║   Each voter has 2 votes.  There are 3 possible outcomes.                  ║
║   You may select more than one outcome.                                    ║
║                                                                            ║
║   1 vote has been placed.                                                  ║
║                                                                            ║
║                                                                            ║)"},
        {"settled", 4, store::stateSettled, "2026/03/10-12", R"(
║  └────────────────────Settled #1──────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║   Each voter has 2 votes.  There are 3 possible outcomes.                  ║
║   You may select more than one outcome.                                    ║
║                                                                            ║
║   1 vote has been placed.                                                  ║
║                                                                            ║
║                                                                            ║)"},
    };
    for (const Case& c : cases) {
        // The builder leaves winningOutcome at 1, which is where the settled picture gets its #1
        // from. The closed case stores an open state on purpose, so that its end hour of 12 does
        // the closing.
        store::IssueRecord& stored = selectionIssue(3, 2);
        store::setIssueState(stored, c.state);
        store::setDateHour(stored.endHour, c.end);
        // The builder's start hour of 10 has passed at 14:30 and would make the issue open, so the
        // case that is not yet open needs a later one.
        if (c.state == store::stateNotOpen) store::setDateHour(stored.startHour, "2026/03/10-15");
        walk({entry(1, 2)});
        showUntilInputEnds(c.kind);
        EXPECT_SCREEN_AT(screen, windowArea(11, 18), c.rows) << c.name;
    }
}

// Kind 0 shows an issue that is not stored yet, hence the number 0. The Tally button and the vote
// buttons are gone although the hours make the issue open, and a Cancel button takes their side of
// the window.
TEST_F(IssueWindowTest, ThePreviewOffersCancelAndNoVote) {
    store::IssueRecord& fresh = yesNoIssue();
    fresh.state = 0;
    fresh.issueNumber = 0;
    ws->tally.myVotes = 4; // left from an earlier visit: the preview has no entries
    runUntilInputEnds([&] { show(0); });
    EXPECT_SCREEN_AT(screen, windowArea(0, 22), R"(
╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗
║                   Public Yes/no Roads #0 by Fred Bloggs.                   ║
║                                                                            ║
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║
║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ║
║   Votes are to be cast in support of or against the following outcome:     ║
║  ┌────────────────────────────────────────────────────────────┐            ║
║  │Shall we pave Mill Lane?                                    │            ║
║  │                                                            │            ║
║  │                                                            │            ║
║  │                                                            │    Next  ▄ ║
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                              Cancel ▄ ║
║                                                                   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
╚════════════════════════════════════════════════════════════════════════════╝)");
    EXPECT_EQ(issue.state, store::stateOpen)
        << "the preview sets the state a new issue is stored with";
    // The 4 put there above must not survive, or the viewer would seem to have voted on an issue
    // that nobody could yet vote on.
    EXPECT_EQ(ws->tally.myVotes, 0);
    // Next and Cancel are the two ways out and return cmOK and cmCancel. Each is tried by its hot
    // key and by a plain key, and Tab shows that Cancel is the very next control after Next.
    struct Case {
        ushort key;
        ushort command;
    };
    // Each hot key acts at its first press: the hidden buttons' own take none.
    for (const Case& c : {Case{kbEnter, cmOK}, Case{kbEsc, cmCancel}, Case{kbTab, cmCancel},
                          Case{kbAltC, cmCancel}, Case{kbAltN, cmOK}}) {
        screen.key(c.key);
        if (c.key == kbTab) screen.key(kbEnter); // Tab from Next to Cancel
        EXPECT_EQ(show(0), c.command) << c.key;
    }
}

// Kind 7 brings the Edit button and the buttons headed Settle. Joan is logged in and has used her
// one vote, yet the list keeps its NO VOTE row and the buttons stay: here they serve the
// settlement, so votes already used do not hide them.
TEST_F(IssueWindowTest, TheRefereeSettlesWithTheButtonsAndTheList) {
    selectionIssue(3, 1);
    walk({entry(1, 2), entry(2, 3)});
    runUntilInputEnds([&] { show(7); });
    EXPECT_SCREEN_AT(screen, windowArea(0, 22), R"(
╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗
║                 Public Selection Roads #7 by Fred Bloggs.                  ▲
║                                                                            ■
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ▒
║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ▒
║   Votes are to be cast in support of one of the following outcomes:        ▒
║  ┌────────────────────────────────────────────────────────────┐            ▒
║  │Which colour for the new benches?                           │   Tally  ▄ ▒
║  │                                                            │   ▀▀▀▀▀▀▀▀ ▒
║  │                                                            │            ▒
║  │                                                            │    Next  ▄ ▒
║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ▒
║   Each voter has 1 vote.  There are 3 possible outcomes.                   ▒
║   You may select only one outcome.            Choice #Votes        Edit  ▄ ▒
║                                                 NO VOTE           ▀▀▀▀▀▀▀▀ ▒
║   2 votes have been placed.                    1    0             Settle   ▒
║   You have already voted.                      2    1         (•) Skip     ▒
║                                                3    1         ( ) Yes      ▒
║                                                               ( ) No       ▒
║                                                               ( ) Cancel   ▒
║                                                                            ▼
╚════════════════════════════════════════════════════════════════════════════╝)");
    // Yes on the buttons, outcome 3 on the list, then Next.
    screen.key(kbDown).key(kbDown).key(kbDown).key(kbTab).key(kbDown).key(kbEnter);
    // The list has the focus first, so three presses of Down reach outcome 3; Tab then moves to
    // the buttons, where one Down chooses Yes. The two answers come back separately, in
    // outcomeFocus and choice, and the command is a plain cmOK.
    EXPECT_EQ(show(7), cmOK);
    EXPECT_EQ(shown.data.choice, 1);
    EXPECT_EQ(shown.data.outcomeFocus, 3);
    EXPECT_EQ(shown.castValue, 0) << "a referee does not vote";
    // The hot key ends the window with its own command, without Next being pressed.
    screen.key(kbAltE);
    EXPECT_EQ(show(7), cmIssueEdit);
}

// Two conditions have to hold: there is at least one entry to list, and the issue is either not
// secret or viewed by account 0. Without entries the button is missing for account 0 as well.
TEST_F(IssueWindowTest, TheTallyButtonKeepsASecretIssuesVotersToAccountZero) {
    struct Case {
        std::uint8_t flags;
        int entries;
        std::int16_t account;
        bool offered;
    };
    // In the last row the viewer is account 2, the author and also the only voter. Neither gives a
    // right to the list of a secret issue.
    const Case cases[] = {
        {0, 0, 0, false},
        {0, 0, 1, false},
        {0, 1, 1, true},
        {store::flagSecret, 1, 1, false},
        {store::flagSecret, 1, 0, true},
        {store::flagSecret | store::flagPrivate, 1, 2, false},
    };
    for (const Case& c : cases) {
        yesNoIssue().flags = c.flags;
        walk(c.entries > 0 ? std::vector<store::VoterEntry>{entry(2, 1)}
                           : std::vector<store::VoterEntry>{});
        ws->currentUser.accountNumber = c.account;
        showUntilInputEnds(1);
        EXPECT_EQ(shows("Tally"), c.offered)
            << int(c.flags) << " " << c.entries << " " << c.account;
        // Where the button is offered, Alt-T closes the window by itself and a further Enter would
        // be left unread. Where it is not, Alt-T does nothing, and Enter is needed for the window
        // to return.
        screen.key(kbAltT);
        if (!c.offered) screen.key(kbEnter);
        EXPECT_EQ(show(1), c.offered ? cmIssueTally : ushort{cmOK});
    }
}

// Bytes from the file are shown as their glyphs: none acts on the terminal
// or on the layout, except a line feed in the question, which breaks it.
TEST_F(IssueWindowTest, ControlBytesFromTheFileAreDrawnAsGlyphs) {
    yesNoIssue("\x03"
               "Pave\rMill\x1b[2J Lane?\nYes or no.");
    // The line feed in a name is drawn as ◙, unlike the one in the question: the heading is a
    // single row, and a break there would push the rest of the window out of place.
    name(2, "Fred\nBloggs\x07");
    store::CategoryTexts texts{};
    texts[2] = store::categoryListText("Ro\rads", 2);
    ws->setCategoryTexts(texts);
    walk({});
    showUntilInputEnds(1);
    // The carriage return comes out as ♪ in category and question alike. The escape byte becomes
    // ←, so the [2J after it is left as ordinary text and clears nothing.
    EXPECT_EQ(screen.region(4, 3, 76, 4),
              "                Public Yes/no Ro♪ads #7 by Fred◙Bloggs•.");
    EXPECT_EQ(screen.region(5, 9, 64, 11), "♥Pave♪Mill←[2J Lane?\nYes or no.");
}

TEST_F(IssueWindowTest, AnAccountOrCategoryWithoutANameIsShownByNumber) {
    store::IssueRecord& stored = yesNoIssue();
    // The fixture gives a text to category 2 alone and names to accounts 0 to 3, so 40, 9 and 4000
    // have nothing to be looked up. The number takes the name's place inside the same sentence.
    stored.category = 40;
    stored.author = 9;
    stored.referee = 4000;
    name(3, "");
    walk({});
    showUntilInputEnds(1);
    EXPECT_TRUE(shows("Public Yes/no category #40 #7 by account #9."));
    EXPECT_TRUE(shows("20:00 2026/03/10 by account #4000."));
}

// A damaged record that claims more outcomes than an issue can have lists
// no more than 365.
TEST_F(IssueWindowTest, AnOutcomeCountBeyondTheLimitListsAtMost365) {
    // End goes to the last row, which shows how long the list really is: with all 400 outcomes in
    // it, the row in view would read 400.
    selectionIssue(400, 1);
    walk({});
    screen.key(kbEnd);
    showUntilInputEnds(1);
    EXPECT_EQ(screen.region(50, 22, 59, 23), "365    0");
    // The limit holds for the vote as well as for the picture: the last row that can be focused
    // casts 365, so no larger value can come from the list.
    screen.key(kbEnd).key(kbEnter);
    EXPECT_EQ(show(1), cmVoteCast);
    EXPECT_EQ(shown.castValue, 365);
}

// On an 80x24 terminal the window, one row taller than the desktop's room
// below its place, is moved up by that row and shown whole.
TEST_F(IssueWindowTest, On24RowsTheWindowMovesUpOneRowAndShowsWhole) {
    // The smaller screen has to be in place before the window is opened, since the window's
    // position is settled by the room it finds.
    screen = TTestScreen(80, 24);
    app.flushScreen();
    yesNoIssue();
    walk({});
    showUntilInputEnds(1);
    // The window is 22 rows high. Of 24 rows the menu bar and the status line take one each, which
    // leaves exactly 22, so it fits only from the desktop's first row. windowArea assumes the
    // usual place one row lower, so the area is given directly, with the desktop's edge on both
    // sides and the status line below.
    EXPECT_SCREEN_AT(screen, TRect(0, 1, 80, 24), R"(
░╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗░
░║                   Public Yes/no Roads #7 by Fred Bloggs.                   ║░
░║                                                                            ║░
░║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║░
░║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ║░
░║   Votes are to be cast in support of or against the following outcome:     ║░
░║  ┌────────────────────────────────────────────────────────────┐            ║░
░║  │Shall we pave Mill Lane?                                    │            ║░
░║  │                                                            │            ║░
░║  │                                                            │            ║░
░║  │                                                            │    Next  ▄ ║░
░║  └────────────────────────────────────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║░
░║                                                                            ║░
░║   0 ayes have been cast, and 0 nays.                                       ║░
░║                                                                            ║░
░║                                                                   Vote     ║░
░║                                                               (•) Skip     ║░
░║                                                               ( ) Yes      ║░
░║                                                               ( ) No       ║░
░║                                                               ( ) Cancel   ║░
░║                                                                            ║░
░╚════════════════════════════════════════════════════════════════════════════╝░
 Alt-X Exit)");
}

// A selection issue's count line, with no vote placed and with one.
TEST_F(IssueWindowTest, ASelectionIssueCountsNoVoteAndOneVote) {
    // The picture takes in the first outcome's row of the list as well. Its count stays 0 in both
    // cases, because the one vote placed is for outcome 2.
    struct Case {
        std::vector<store::VoterEntry> entries;
        const char* row;
    };
    const Case cases[] = {
        {{}, R"(
║   0 votes have been placed.                    1    0                      ▒)"},
        {{entry(1, 2)}, R"(
║   1 vote has been placed.                      1    0                      ▒)"},
    };
    for (const Case& c : cases) {
        selectionIssue(3, 1);
        walk(c.entries);
        showUntilInputEnds(1);
        EXPECT_SCREEN_AT(screen, windowArea(15, 16), c.row);
    }
}

// The live window: each idle wake-up asks follow, then looks at the hour.
class LiveIssueWindowTest : public IssueWindowTest {
  protected:
    // follow is handed the record on show and may change it in place; returning true says that it
    // did, false that nothing is new. A test's callback stands in for what has happened elsewhere
    // meanwhile.
    ushort showFollowing(const IssueFollow& follow) {
        return displayIssue(app, *ws, ScanKind::all, issue, shown, follow);
    }
};

TEST_F(LiveIssueWindowTest, AVoteElsewhereShowsWithTheViewersFocusAndChoiceKept) {
    yesNoIssue();
    walk({entry(2, 1)});
    // Yes chosen, then the focus on Tally; a nay comes in elsewhere.
    screen.key(kbDown).key(kbTab);
    // The callback is asked again at later wake-ups, so the change is made on the first call only;
    // after that it reports nothing new.
    int asked = 0;
    const ushort command = showFollowing([&](store::IssueRecord& now) {
        if (asked++ > 0) return false;
        now.nayCount = 1;
        // The tally is counted afresh along with the record's nayCount. The two are kept
        // separately, and the window draws from both.
        walk({entry(2, 1), entry(3, -1)});
        screen.key(kbSpace); // presses the focused control: Tally, if it is kept
        return true;
    });
    EXPECT_EQ(command, cmIssueTally);
    // The window has returned by now, but its last drawing is still on the screen. It shows the
    // new nay together with the mark still on Yes, and the command proves that the focus had
    // stayed on Tally: had it gone back to the buttons, Space would not have returned
    // cmIssueTally.
    EXPECT_SCREEN_AT(screen, windowArea(13, 18), R"(
║   1 aye have been cast, and 1 nay.                                         ║
║                                                                            ║
║                                                                   Vote     ║
║                                                               ( ) Skip     ║
║                                                               (•) Yes      ║)");
    EXPECT_EQ(shown.data.choice, 1);
}

// The issue opens with its vote buttons, since 14:30 lies before the end hour of 18. The clock
// then moves to 18:30 while the window is up, and at the next look at the hour the issue is
// closed.
TEST_F(LiveIssueWindowTest, AtTheEndHourTheControlsGoAndClosedShows) {
    yesNoIssue();
    walk({});
    runUntilInputEnds([&] {
        showFollowing([&](store::IssueRecord&) {
            clock.set(issues_test::localHour(2026, 3, 10, 18));
            return false; // the file is as it was: the hour alone turned
        });
    });
    EXPECT_SCREEN_AT(screen, windowArea(11, 20), R"(
║  └──────────────────────────Closed────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║                                                                            ║
║   0 ayes have been cast, and 0 nays.                                       ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║)");
    // The new state is written to the record too, not just drawn, so whatever uses the issue after
    // the window goes by the same state.
    EXPECT_EQ(store::issueState(issue), store::stateClosed);
}

// The window starts with the referee's controls on an open issue and loses them while it is up.
// Tally and Next stay, and with the list gone the scroll bar at the right gives way to the plain
// frame.
TEST_F(LiveIssueWindowTest, AnIssueSettledMeanwhileSaysSoAndOffersNoSettlementOrEdit) {
    selectionIssue(3, 2);
    walk({entry(1, 2)});
    runUntilInputEnds([&] {
        displayIssue(app, *ws, ScanKind::referee, issue, shown, [&](store::IssueRecord& now) {
            // Without this test each wake-up would settle the issue again and report a change, so
            // the window would be rebuilt over and over.
            if (store::isSettled(now)) return false;
            store::setIssueState(now, store::stateSettled);
            // On a selection issue this verdict leads to the winning outcome being named, here as
            // Settled #2, and not to the words used for a yes/no issue. The viewer has one vote
            // left of two, but as the issue is settled the line about it is gone.
            now.verdict = store::verdictAyes;
            now.winningOutcome = 2;
            return true;
        });
    });
    EXPECT_SCREEN_AT(screen, windowArea(0, 22), R"(
╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗
║                 Public Selection Roads #7 by Fred Bloggs.                  ║
║                                                                            ║
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║
║   The issue will be settled on 20:00 2026/03/10 by Ada Lovelace.           ║
║   Votes are to be cast in support of one of the following outcomes:        ║
║  ┌────────────────────────────────────────────────────────────┐            ║
║  │Which colour for the new benches?                           │   Tally  ▄ ║
║  │                                                            │   ▀▀▀▀▀▀▀▀ ║
║  │                                                            │            ║
║  │                                                            │    Next  ▄ ║
║  └────────────────────Settled #2──────────────────────────────┘   ▀▀▀▀▀▀▀▀ ║
║   Each voter has 2 votes.  There are 3 possible outcomes.                  ║
║   You may select more than one outcome.                                    ║
║                                                                            ║
║   1 vote has been placed.                                                  ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
║                                                                            ║
╚════════════════════════════════════════════════════════════════════════════╝)");
}

} // namespace
