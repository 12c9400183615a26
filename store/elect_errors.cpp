#include "store/elect_errors.h"

namespace store {

std::string_view electStatusText(ElectStatus status) noexcept {
    switch (status) {
    case ElectStatus::busy:
        return "Another workstation is changing the elect file. Please try again.";
    case ElectStatus::fileFull:
        return "The elect file is full.";
    case ElectStatus::issueFull:
        return "This issue can take no more voter entries.";
    case ElectStatus::noOutcomeChosen:
        return "Choose the winning outcome in the list first.";
    case ElectStatus::done:
    case ElectStatus::settledMeanwhile:
    case ElectStatus::unchanged:
    case ElectStatus::votingClosed:
    case ElectStatus::alreadyVoted:
    case ElectStatus::noVotesLeft:
        break;
    }
    return {};
}

} // namespace store
