#pragma once
// Whether a vote may be recorded on an issue as the file holds it now, and
// whether a referee's edit keeps the meaning of the votes it holds: the
// rules the screens apply when they offer the vote or the edit, applied
// again under the header lock, where another workstation's vote, a
// settlement or the end of the voting period since the screen opened all
// count.

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/elect_errors.h"
#include "store/elect_records.h"

namespace store {

// What an account already holds in an issue's entries.
struct AccountVotes {
    std::uint16_t votes = 0; // entries with a positive value: ayes, selection votes
    std::uint16_t nays = 0;  // entries with a negative value
};

// Whether date-hour now lies in issue's voting period: from its startHour
// up to, not including, its endHour.
bool inVotingPeriod(const IssueRecord& issue, std::string_view now);
// Whether date-hour now lies at or after issue's endHour.
bool pastVotingPeriod(const IssueRecord& issue, std::string_view now);

// The state issue has by the hour now, from its hours alone while it is
// unsettled: not yet open (0) before its startHour, open (2) in its voting
// period, closed (3) from its endHour; so an edit that moves the end hour
// later opens a closed issue again. A settled issue stays settled (4). What
// the issue window shows, agreeing with the browses and admitVote, which go
// by the same period.
std::uint8_t stateByHour(const IssueRecord& issue, std::string_view now);
// Sets issue's stored state to stateByHour (the high four bits kept), as a
// vote and an edit store it.
void followHour(IssueRecord& issue, std::string_view now);

// done when the vote value (+1 aye, -1 nay, or an outcome of a selection
// issue) of an account holding mine may go onto issue at date-hour now;
// otherwise why not: settledMeanwhile, votingClosed (now outside
// [startHour, endHour)), alreadyVoted (a yes/no issue holding the account's
// aye or nay) or noVotesLeft (a selection issue holding votesPerVoter votes
// of the account, or a value that names no outcome).
Outcome admitVote(const IssueRecord& issue, AccountVotes mine, std::int16_t value,
                  std::string_view now);

// What an issue's entries hold as votes, gathered entry by entry.
struct HeldVotes {
    bool any = false;         // an entry holds a vote: any value but an invitation's 0
    std::int16_t highest = 0; // the highest value held: of a selection issue, its highest
                              // outcome voted for
    void hold(std::int16_t value) noexcept;
};

// The kind an edit of issue must keep: its own once an entry holds a vote;
// none while it may change.
std::optional<std::uint16_t> keptKind(const IssueRecord& issue, const HeldVotes& held);
// The fewest outcomes an edit of issue may leave it as a selection issue:
// the highest outcome voted for, or its outcome count when that is fewer
// already (an edit never has to mend what it did not cut).
std::uint16_t fewestOutcomes(const IssueRecord& issue, const HeldVotes& held);
// done when after, an edit of before, keeps the meaning of the votes held:
// otherwise kindVoted (the kind changed, see keptKind) or outcomesVoted
// (fewer outcomes than fewestOutcomes).
Outcome admitEdit(const IssueRecord& before, const IssueRecord& after, const HeldVotes& held);

} // namespace store
