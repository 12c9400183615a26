#include "store/vote_rules.h"

#include "store/date_hour.h"

namespace store {

bool inVotingPeriod(const IssueRecord& issue, std::string_view now) {
    return dateHourOf(issue.startHour) <= now && now < dateHourOf(issue.endHour);
}

Outcome admitVote(const IssueRecord& issue, AccountVotes mine, std::int16_t value,
                  std::string_view now) {
    if (isSettled(issue)) return Outcome::settledMeanwhile;
    if (!inVotingPeriod(issue, now)) return Outcome::votingClosed;
    if (issue.kind == kindSelection) {
        if (value < 1 || value > issue.outcomeCount) return Outcome::noVotesLeft;
        return mine.votes < issue.votesPerVoter ? Outcome::done : Outcome::noVotesLeft;
    }
    if (value != 1 && value != -1) return Outcome::alreadyVoted;
    return mine.votes == 0 && mine.nays == 0 ? Outcome::done : Outcome::alreadyVoted;
}

} // namespace store
