/*
 * Checks what happens to a vote or a settlement when the issue has changed between its showing and
 * the decision. One workstation acts through recordVote or settleShown, while a second one writes
 * to the same elect file or holds the issue's lock. A refused decision must explain itself in a
 * message box and leave the file byte for byte as it was; an accepted one is read back from the
 * store.
 */
#include "issues/issue_browse_decisions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "issues/issue_window.h"
#include "tests/issues/issue_browse_fixture.h"
#include "tv/keys.h"

namespace {

using issues_test::IssueBrowseFixture;

// The window has closed on a decision; meanwhile another workstation, where
// the same account may be logged in too, has done its part.
class IssueDecisionsTest : public IssueBrowseFixture {
  protected:
    IssueDecisionsTest() { logInFiles(*other); }

    // The whole elect file, to be compared before and after a decision.
    std::string electBytes() const { return test_support::readText(ws->paths.electsPath); }

    // This initializer runs before the constructor's body, so the second workstation exists when
    // it is logged in there.
    std::unique_ptr<Workstation> other = makeWorkstation();
};

// For each case an issue is stored, the meanwhile step changes it or the clock, and then account 1
// votes 1 on it.
TEST_F(IssueDecisionsTest, AVoteIsCheckedAgainOnTheIssueAsItIsNow) {
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::function<void(std::uint16_t n)> meanwhile;
        const char* told; // nullptr: recorded
    };
    // Builds a step that casts account 1's vote at the other workstation, adding the entry and
    // counting the vote in one call. The value is captured by copy because the step runs after
    // this outer call has returned.
    const auto voteThere = [&](std::int16_t value) {
        return [this, value](std::uint16_t n) {
            ASSERT_TRUE(other->elect
                            .addVoterEntry(n, value, 1,
                                           [value](store::IssueRecord& fresh) {
                                               store::countVote(fresh, value);
                                           })
                            .done());
        };
    };
    const Case cases[] = {
        {"an invitation to someone else", store::kindYesNo,
         [&](std::uint16_t n) { ASSERT_TRUE(other->elect.addVoterEntry(n, 0, 5).done()); },
         nullptr},
        {"the same account's nay", store::kindYesNo, voteThere(-1),
         "This account has voted on the issue already."},
        {"the same account's last vote", store::kindSelection, voteThere(2),
         "This account has no votes left on the issue."},
        {"a settlement", store::kindYesNo,
         [&](std::uint16_t n) {
             store::RecordLock mark = other->elect.markVisit(n);
             ASSERT_TRUE(other->elect.settleIssue(n, store::verdictNays, 1).done());
         },
         "The issue has been settled meanwhile."},
        {"the end of the period", store::kindYesNo,
         [&](std::uint16_t) { clock.set(issues_test::localHour(2026, 3, 10, 18)); },
         "The issue is not open for voting at this hour."},
    };
    for (const Case& c : cases) {
        // The issue is open at 14 hours and no longer at 18, where the last case puts the clock,
        // so the hour is set anew for each case.
        clock.set(issues_test::localHour(2026, 3, 10, 14));
        const std::uint16_t n = storeIssue({.kind = c.kind});
        c.meanwhile(n);
        // Read after the meanwhile step, so that step's own writes don't count as a change.
        const std::string before = electBytes();
        screen.key(kbEnter);
        test_support::runScripted([&] { recordVote(app, *ws, n, 1); });
        if (c.told == nullptr) {
            EXPECT_FALSE(shows("Your vote was not recorded.")) << c.name;
            const store::IssueRecord voted = stored(n);
            // The invitation to account 5 is the first entry and the vote is added behind it,
            // which makes two. Only one vote is cast, as the invitation carries the value 0.
            EXPECT_EQ(voted.entryCount, 2) << c.name << ": the other's entry stays";
            EXPECT_EQ(voted.entries[1].account, 1) << c.name;
            EXPECT_EQ(voted.castCount, 1) << c.name;
        } else {
            EXPECT_EQ(boxText(), "Your vote was not recorded. " + std::string(c.told)) << c.name;
            EXPECT_EQ(electBytes(), before) << c.name << ": nothing written";
        }
    }
}

TEST_F(IssueDecisionsTest, ASettlementLeavesAnIssueSettledMeanwhileOrHeldByItsAuthor) {
    const std::uint16_t n = storeIssue({});
    IssueDisplayData data;
    data.choice = store::verdictAyes;

    // Its author still sends the invitations.
    store::RecordLock authorsHold = other->elect.tryVisitLock(n);
    store::RecordLock mark = ws->elect.markVisit(n);
    // The other workstation's hold keeps this showing from getting its mark, and the settlement is
    // then tried with that unheld mark.
    ASSERT_FALSE(mark.held());
    const std::string before = electBytes();
    screen.key(kbEnter);
    test_support::runScripted([&] { settleShown(app, *ws, n, data, mark); });
    EXPECT_EQ(boxText(), "Issue #1 was not settled: its author is still sending its "
                         "invitations. Please try again.");
    EXPECT_EQ(electBytes(), before);

    // Once the hold ends, the same showing settles it.
    authorsHold.release();
    // The same mark is passed again, without a new showing, and the settlement now goes through.
    // It was the only issue, so the count falls to 0.
    settleShown(app, *ws, n, data, mark);
    EXPECT_TRUE(store::isSettled(stored(n)));
    EXPECT_EQ(ws->issueCountText, "0");

    // A referee elsewhere settled it first.
    const std::uint16_t m = storeIssue({});
    store::RecordLock theirs = other->elect.markVisit(m);
    ASSERT_TRUE(other->elect.settleIssue(m, store::verdictNays, 1).done());
    // Taken after the other referee's settlement. The data still asks for the ayes, so equal bytes
    // and a verdict of nays show that the first settlement stands.
    const std::string settled = electBytes();
    store::RecordLock mine = ws->elect.markVisit(m);
    screen.key(kbEnter);
    test_support::runScripted([&] { settleShown(app, *ws, m, data, mine); });
    EXPECT_EQ(boxText(), "Issue #2 was settled meanwhile at another workstation.");
    EXPECT_EQ(electBytes(), settled);
    EXPECT_EQ(stored(m).verdict, store::verdictNays);
}

} // namespace
