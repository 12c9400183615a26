#include "issues/issue_follow.h"

#include <cstring>

#include "issues/tally.h"
#include "program/workstation.h"
#include "store/elect_file.h"
#include "store/store_error.h"

namespace {

// The counters of a walk (the lines aside), to put back when a walk again
// could not be made.
struct Counts {
    std::uint16_t myVotes, myNays, pendingCount;
    decltype(IssueTally::outcomeVotes) outcomeVotes;
};

Counts countsOf(const IssueTally& tally) {
    return {tally.myVotes, tally.myNays, tally.pendingCount, tally.outcomeVotes};
}

void restore(IssueTally& tally, const Counts& counts) {
    tally.myVotes = counts.myVotes;
    tally.myNays = counts.myNays;
    tally.pendingCount = counts.pendingCount;
    tally.outcomeVotes = counts.outcomeVotes;
}

} // namespace

IssueFollower::IssueFollower(Workstation& ws, std::uint16_t e, const store::IssueRecord& issue)
    : ws_(ws), e_(e), lastRead_(issue) {}

bool IssueFollower::operator()(store::IssueRecord& shown) {
    store::IssueRecord fresh;
    try {
        fresh = ws_.elect.readElectRecord(e_);
    } catch (const store::StoreError&) {
        return false;
    }
    if (std::memcmp(&fresh, &lastRead_, sizeof fresh) == 0) return false;
    if (fresh.issueNumber != e_) {
        lastRead_ = fresh; // another issue's now: the window keeps the last picture
        return false;
    }
    // Names of accounts opened since (a new voter's tally line) are known.
    ws_.followNewAccounts();
    IssueTally& tally = ws_.tally;
    const Counts counts = countsOf(tally);
    tally.leaveIssue();
    tally.resetCounts();
    try {
        const store::Outcome status =
            ws_.elect.forEachVoterEntry(fresh, [&](std::size_t i, const store::VoterEntry& entry) {
                tallyEntry(ws_, fresh, entry, i);
            });
        if (status != store::Outcome::done) {
            // Busy, nothing visited: the counts shown stay true to the
            // window; lastRead_ is kept, so the lines come back next time.
            restore(tally, counts);
            return false;
        }
    } catch (const store::StoreError&) {
        // A broken chain: the browse tells it when it goes on from here.
        lastRead_ = fresh;
        return false;
    }
    lastRead_ = fresh;
    shown = fresh;
    return true;
}
