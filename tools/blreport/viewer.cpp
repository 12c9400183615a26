/*
 * Decides from an issue's flags, people and entries what a viewer may see; seesVoters builds on
 * seesIssue, and both need an n that is within the records.
 */
#include "tools/blreport/viewer.h"

#include <algorithm>
#include <vector>

namespace report {

namespace {

bool holdsEntry(const ReportData& data, std::uint16_t n, std::uint16_t account) {
    const std::vector<store::VoterEntry> entries = store::snapshotEntries(data.snapshot, n);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const store::VoterEntry& e) { return e.account == account; });
}

} // namespace

bool seesIssue(const ReportData& data, std::uint16_t n, const Viewer& viewer) {
    const store::IssueRecord& issue = data.snapshot.records[n].issue();
    if ((issue.flags & store::flagPrivate) == 0) return true;
    if (!viewer.account) return false;
    const std::uint16_t a = *viewer.account;
    // The entries are listed only when the cheaper tests fail; an entry of whatever value counts.
    return a == 0 || issue.author == a || issue.referee == a || holdsEntry(data, n, a);
}

bool seesVoters(const ReportData& data, std::uint16_t n, const Viewer& viewer) {
    const store::IssueRecord& issue = data.snapshot.records[n].issue();
    const bool secret = (issue.flags & store::flagSecret) != 0;
    // An empty account never equals 0, so a viewer without one is refused a secret issue's voters,
    // as is its author.
    return seesIssue(data, n, viewer) && (!secret || viewer.account == std::uint16_t{0});
}

} // namespace report
