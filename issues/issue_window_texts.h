#pragma once
// The texts of the "Display an Issue" window, made from an issue record and
// the tallies. Pure: the window places them.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/elect_records.h"

namespace issue_texts {

// "\x03Public Yes/no Roads #7 by Joan Smith." (the 3 centres the line).
std::string headerLine(const store::IssueRecord& issue, std::string_view category,
                       std::string_view author);
// The category name of a category list text: without its index and padding.
std::string categoryName(std::string_view listText);
std::string periodLine(const store::IssueRecord& issue);
std::string settlementLine(const store::IssueRecord& issue, std::string_view referee);
std::string_view outcomeKindLine(const store::IssueRecord& issue);
// "Settled #3", "The Ayes have it" (Nays), or "Canceled" for a cancel.
std::string verdictText(const store::IssueRecord& issue);
std::string votesEachLine(const store::IssueRecord& issue);
std::string_view selectLimitLine(const store::IssueRecord& issue);
// The votes placed: pending invitations are no votes.
std::string countLine(const store::IssueRecord& issue, std::uint16_t pendingCount);
// What a selection voter has left of votesPerVoter.
std::string remainingLine(const store::IssueRecord& issue, std::uint16_t myVotes);

// The outcome list: how many outcomes it lists (at most 365, whatever a
// damaged record says), the digits of their numbers, and the row of one.
std::uint16_t listedOutcomes(const store::IssueRecord& issue);
int outcomeDigits(std::uint16_t outcomes);
std::string outcomeRow(int digits, int outcome, std::uint16_t votes);
inline constexpr std::string_view noVoteRow = " NO VOTE";
// Said below the header when the history records an edit after votes.
inline constexpr std::string_view editedAfterVotesLine =
    "Edited after votes were cast: see Issues / History.";

} // namespace issue_texts
