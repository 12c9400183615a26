/*
 * Two tests on an issue record that read neither file nor clock: whether the kind of browse picks
 * it, and whether the account must also hold an entry.
 */
#include "issues/issue_browse_rules.h"

#include "store/vote_rules.h"

bool scanPicks(ScanKind kind, const store::IssueRecord& issue, std::uint16_t category,
               std::int32_t account, std::string_view now) {
    switch (kind) {
    case ScanKind::all:
    case ScanKind::history:
    case ScanKind::current: // decided by the entries walk
        return true;
    case ScanKind::open:
        return !store::isSettled(issue) && store::inVotingPeriod(issue, now);
    case ScanKind::closed:
        return !store::isSettled(issue) && store::pastVotingPeriod(issue, now);
    case ScanKind::settled:
        // The settled list is one for all categories, so the category is compared here.
        return store::isSettled(issue) && issue.category == category;
    case ScanKind::yours:
        return issue.author == account;
    case ScanKind::referee:
        return account == 0 || issue.referee == account;
    case ScanKind::preview:
        return false;
    }
    return false;
}

bool needsOwnEntry(ScanKind kind, const store::IssueRecord& issue, std::int32_t account) {
    // Comes before the private flag, since this browse needs an entry even for a public issue or
    // account 0.
    if (kind == ScanKind::current) return true;
    if ((issue.flags & store::flagPrivate) == 0) return false;
    return account != 0 && issue.author != account && issue.referee != account;
}
