/*
 * Judges votes and edits from the issue record, the votes the caller gathered and the date-hour it
 * passes in. State and vote admission share the same hour comparisons, so they agree on when an
 * issue is open. Hours are compared as text, so now must have the form dateHourOf yields.
 */
#include "store/vote_rules.h"

#include <algorithm>

#include "store/date_hour.h"

namespace store {

bool inVotingPeriod(const IssueRecord& issue, std::string_view now) {
    return dateHourOf(issue.startHour) <= now && now < dateHourOf(issue.endHour);
}

bool pastVotingPeriod(const IssueRecord& issue, std::string_view now) {
    return now >= dateHourOf(issue.endHour);
}

std::uint8_t stateByHour(const IssueRecord& issue, std::string_view now) {
    if (isSettled(issue)) return stateSettled;
    if (pastVotingPeriod(issue, now)) return stateClosed;
    // The end is ruled out above, so failing here can only mean now is before startHour.
    return inVotingPeriod(issue, now) ? stateOpen : stateNotOpen;
}

void followHour(IssueRecord& issue, std::string_view now) {
    setIssueState(issue, stateByHour(issue, now));
}

Outcome admitVote(const IssueRecord& issue, AccountVotes mine, std::int16_t value,
                  std::string_view now) {
    if (isSettled(issue)) return Outcome::settledMeanwhile;
    if (!inVotingPeriod(issue, now)) return Outcome::votingClosed;
    if (issue.kind == kindSelection) {
        // With 3 outcomes and 2 votes per voter, value 3 passes while mine.votes is 0 or 1; value
        // 4 answers noVotesLeft.
        if (value < 1 || value > issue.outcomeCount) return Outcome::noVotesLeft;
        return mine.votes < issue.votesPerVoter ? Outcome::done : Outcome::noVotesLeft;
    }
    if (value != 1 && value != -1) return Outcome::alreadyVoted;
    return mine.votes == 0 && mine.nays == 0 ? Outcome::done : Outcome::alreadyVoted;
}

void HeldVotes::hold(std::int16_t value) noexcept {
    if (value == 0) return;
    any = true;
    // A nay sets any but leaves highest at 0, so it fixes the kind without limiting outcomes.
    highest = std::max(highest, value);
}

std::optional<std::uint16_t> keptKind(const IssueRecord& issue, const HeldVotes& held) {
    if (!held.any) return std::nullopt;
    return issue.kind.get();
}

std::uint16_t fewestOutcomes(const IssueRecord& issue, const HeldVotes& held) {
    if (issue.kind != kindSelection || held.highest <= 0) return 0;
    // A highest vote of 4 among 5 outcomes gives 4; with outcomeCount already 3 it gives 3.
    return std::min(issue.outcomeCount.get(), static_cast<std::uint16_t>(held.highest));
}

Outcome admitEdit(const IssueRecord& before, const IssueRecord& after, const HeldVotes& held) {
    const std::optional<std::uint16_t> kind = keptKind(before, held);
    if (kind && after.kind != *kind) return Outcome::kindVoted;
    if (after.kind == kindSelection && after.outcomeCount < fewestOutcomes(before, held))
        return Outcome::outcomesVoted;
    return Outcome::done;
}

} // namespace store
