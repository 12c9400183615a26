/*
 * Tests the rules that decide whether a vote may be cast and whether an issue may be edited once
 * entries exist. Both work on records in memory: issueOf builds an open issue, a table varies one
 * condition after another, and the Outcome names the reason for a refusal. The vote rules look at
 * state, hour, votes already cast and value; the edit rules compare the issue before and after
 * with the votes held.
 */
#include "store/vote_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/date_hour.h"

namespace {

using store::Outcome;

// The voting hours run from 10 to 18 on one day, and a selection issue has 4 outcomes. The braces
// zero the remaining fields.
store::IssueRecord issueOf(std::uint16_t kind, std::uint16_t votesPerVoter = 0) {
    store::IssueRecord issue{};
    issue.kind = kind;
    issue.outcomeCount = kind == store::kindSelection ? 4 : 1;
    issue.votesPerVoter = votesPerVoter;
    store::setIssueState(issue, store::stateOpen);
    store::setDateHour(issue.startHour, "2026/03/10-10");
    store::setDateHour(issue.endHour, "2026/03/10-18");
    return issue;
}

TEST(VoteRules, AVoteIsAdmittedOnlyAsTheIssueStandsNow) {
    struct Case {
        std::uint16_t kind;
        std::uint16_t votesPerVoter;
        store::AccountVotes mine;
        std::int16_t value;
        const char* now;
        Outcome expected;
    };
    const std::uint16_t yesNo = store::kindYesNo, selection = store::kindSelection;
    // The start hour admits votes and the end hour no longer does: 10 is open, 18 is closed. An
    // impossible value has no outcome of its own: 2 on a yes/no issue answers alreadyVoted, and 5
    // or 0 on a selection of 4 answers noVotesLeft. With 2 votes per voter, one cast leaves one; a
    // limit of 0 admits none.
    const Case cases[] = {
        {yesNo, 0, {0, 0}, 1, "2026/03/10-14", Outcome::done},
        {yesNo, 0, {0, 0}, -1, "2026/03/10-10", Outcome::done},
        {yesNo, 0, {1, 0}, -1, "2026/03/10-14", Outcome::alreadyVoted},
        {yesNo, 0, {0, 1}, 1, "2026/03/10-14", Outcome::alreadyVoted},
        {yesNo, 0, {0, 0}, 2, "2026/03/10-14", Outcome::alreadyVoted},
        {yesNo, 0, {0, 0}, 1, "2026/03/10-09", Outcome::votingClosed},
        {yesNo, 0, {0, 0}, 1, "2026/03/10-18", Outcome::votingClosed},
        {selection, 2, {1, 0}, 3, "2026/03/10-14", Outcome::done},
        {selection, 2, {2, 0}, 3, "2026/03/10-14", Outcome::noVotesLeft},
        {selection, 0, {0, 0}, 3, "2026/03/10-14", Outcome::noVotesLeft},
        {selection, 2, {0, 0}, 5, "2026/03/10-14", Outcome::noVotesLeft},
        {selection, 2, {0, 0}, 0, "2026/03/10-14", Outcome::noVotesLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store::admitVote(issueOf(c.kind, c.votesPerVoter), c.mine, c.value, c.now),
                  c.expected)
            << c.kind << " " << c.value << " " << c.now;
    }
    store::IssueRecord settled = issueOf(yesNo);
    store::setIssueState(settled, store::stateSettled);
    // The hour is within the voting time and no vote was cast, so the refusal comes from the state
    // alone.
    EXPECT_EQ(store::admitVote(settled, {}, 1, "2026/03/10-14"), Outcome::settledMeanwhile);
}

TEST(VoteRules, AnEditKeepsTheMeaningOfTheVotesHeld) {
    struct Case {
        const char* name;
        std::uint16_t kindBefore;
        std::vector<std::int16_t> values; // the entries' values
        std::uint16_t kindAfter;
        std::uint16_t outcomesAfter; // of 4 before, for a selection issue
        Outcome expected;
    };
    const std::uint16_t yesNo = store::kindYesNo, selection = store::kindSelection;
    // An entry of value 0 is an invitation without a vote and holds nothing in place. Any other
    // value fixes the kind. With votes 1, 3 and 2 the outcomes may fall to 3 but not to 2; the
    // highest stands in the middle so that neither the first nor the last value held gives the
    // right answer.
    const Case cases[] = {
        {"invitations only: the kind may change", yesNo, {0, 0}, selection, 4, Outcome::done},
        {"no entries: the outcomes may fall", selection, {}, selection, 2, Outcome::done},
        {"an aye keeps the kind", yesNo, {0, 1}, selection, 4, Outcome::kindVoted},
        {"a nay keeps the kind", yesNo, {-1}, selection, 4, Outcome::kindVoted},
        {"a selection vote keeps the kind", selection, {2}, yesNo, 1, Outcome::kindVoted},
        {"down to the highest voted for", selection, {1, 3, 2}, selection, 3, Outcome::done},
        {"below the highest voted for", selection, {1, 3, 2}, selection, 2, Outcome::outcomesVoted},
        {"more outcomes", selection, {3}, selection, 9, Outcome::done},
    };
    for (const Case& c : cases) {
        const store::IssueRecord before = issueOf(c.kindBefore);
        store::IssueRecord after = before;
        after.kind = c.kindAfter;
        after.outcomeCount = c.outcomesAfter;
        store::HeldVotes held;
        // HeldVotes gathers the entries one at a time, and none at all leaves it without a limit.
        for (const std::int16_t value : c.values)
            held.hold(value);
        EXPECT_EQ(store::admitEdit(before, after, held), c.expected) << c.name;
    }
    // Votes beyond the outcome count already (a damaged file) do not stop an
    // edit that cuts nothing.
    store::IssueRecord cut = issueOf(selection);
    store::HeldVotes beyond;
    beyond.hold(365);
    // The limit is the highest vote, but no more than the present count: 4, not 365. Otherwise
    // even an edit that keeps the 4 outcomes would be refused.
    EXPECT_EQ(store::fewestOutcomes(cut, beyond), 4);
    EXPECT_EQ(store::admitEdit(cut, cut, beyond), Outcome::done);
}

} // namespace
