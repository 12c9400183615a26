#include "store/vote_rules.h"

#include "store/date_hour.h"

namespace store {

bool inVotingPeriod(const IssueRecord& issue, std::string_view now) {
    return dateHourOf(issue.startHour) <= now && now < dateHourOf(issue.endHour);
}

ElectStatus admitVote(const IssueRecord& issue, AccountVotes mine, std::int16_t value,
                      std::string_view now) {
    if (isSettled(issue)) return ElectStatus::settledMeanwhile;
    if (!inVotingPeriod(issue, now)) return ElectStatus::votingClosed;
    if (issue.kind == kindSelection) {
        if (value < 1 || value > issue.outcomeCount) return ElectStatus::noVotesLeft;
        return mine.votes < issue.votesPerVoter ? ElectStatus::done : ElectStatus::noVotesLeft;
    }
    if (value != 1 && value != -1) return ElectStatus::alreadyVoted;
    return mine.votes == 0 && mine.nays == 0 ? ElectStatus::done : ElectStatus::alreadyVoted;
}

} // namespace store
