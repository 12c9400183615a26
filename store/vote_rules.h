#pragma once
// Whether a vote may be recorded on an issue as the file holds it now: the
// rules the issue window applies when it offers the vote, applied again
// under the header lock, where another workstation's vote, a settlement or
// the end of the voting period since the window opened all count.

#include <cstdint>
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

// done when the vote value (+1 aye, -1 nay, or an outcome of a selection
// issue) of an account holding mine may go onto issue at date-hour now;
// otherwise why not: settledMeanwhile, votingClosed (now outside
// [startHour, endHour)), alreadyVoted (a yes/no issue holding the account's
// aye or nay) or noVotesLeft (a selection issue holding votesPerVoter votes
// of the account, or a value that names no outcome).
Outcome admitVote(const IssueRecord& issue, AccountVotes mine, std::int16_t value,
                  std::string_view now);

} // namespace store
