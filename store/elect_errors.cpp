/*
 * Turns an operation's refusal into a sentence for the user; the views point at string literals,
 * so they stay valid for the whole run.
 */
#include "store/elect_errors.h"

namespace store {

std::string_view electStatusText(ElectStatus status) noexcept {
    // With no default label, a compiler can warn when a new status is left out here.
    switch (status) {
    case ElectStatus::busy:
        return "Another workstation is changing the elect file. Please try again.";
    case ElectStatus::fileFull:
        return "The elect file is full.";
    case ElectStatus::issueFull:
        return "This issue can take no more voter entries.";
    case ElectStatus::noOutcomeChosen:
        return "Choose the winning outcome in the list first.";
    case ElectStatus::votingClosed:
        return "The issue is not open for voting at this hour.";
    case ElectStatus::alreadyVoted:
        return "This account has voted on the issue already.";
    case ElectStatus::noVotesLeft:
        return "This account has no votes left on the issue.";
    case ElectStatus::done:
    case ElectStatus::settledMeanwhile: // each change tells it in its own words
    case ElectStatus::unchanged:
        break;
    }
    // Reached for done, settledMeanwhile and unchanged: the empty view means there is no general
    // text to show.
    return {};
}

} // namespace store
