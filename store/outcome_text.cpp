/*
 * Maps an Outcome to a fixed English sentence through one switch. The views point at string
 * literals, so they stay valid for the whole run and the caller frees nothing.
 */
#include "store/outcome_text.h"

namespace store {

std::string_view outcomeText(Outcome outcome) noexcept {
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // out a new Outcome added without a decision here.
    switch (outcome) {
    case Outcome::busy:
        return "Another workstation is changing the elect file. Please try again.";
    case Outcome::fileFull:
        return "The elect file is full.";
    case Outcome::issueFull:
        return "This issue can take no more voter entries.";
    case Outcome::accountsFull:
        return "No more accounts can be opened.";
    case Outcome::categoriesFull:
        return "No more than 64 categories can be created.";
    case Outcome::duplicate:
        return "Duplicate name...";
    case Outcome::noOutcomeChosen:
        return "Choose the winning outcome in the list first.";
    case Outcome::votingClosed:
        return "The issue is not open for voting at this hour.";
    case Outcome::alreadyVoted:
        return "This account has voted on the issue already.";
    case Outcome::noVotesLeft:
        return "This account has no votes left on the issue.";
    case Outcome::kindVoted:
        return "The type cannot change once votes have been cast.";
    case Outcome::outcomesVoted:
        return "Outcomes cannot be less than the highest outcome voted for.";
    case Outcome::done:
    case Outcome::unchanged:
    case Outcome::settledMeanwhile: // each change tells it in its own words
    case Outcome::noSuchAccount:
    case Outcome::damaged:
    case Outcome::declined:
        break;
    }
    // Also reached by a value that is no enumerator. The view's data() is null here, so test
    // empty() before handing it to anything that expects a C string.
    return {};
}

} // namespace store
