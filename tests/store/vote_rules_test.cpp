#include "store/vote_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "store/date_hour.h"

namespace {

using store::Outcome;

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
    EXPECT_EQ(store::admitVote(settled, {}, 1, "2026/03/10-14"), Outcome::settledMeanwhile);
}

} // namespace
