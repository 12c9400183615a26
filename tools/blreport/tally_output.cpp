/*
 * Prints one issue's voter lines, or a single line of counts when seesVoters refuses them, after
 * making sure the issue is among those the check reached.
 */
#include "tools/blreport/tally_output.h"

#include <algorithm>
#include <vector>

#include "store/tally_line.h"
#include "tools/blreport/issue_rows.h"

namespace report {

bool writeTally(std::ostream& out, const ReportData& data, std::uint16_t n,
                const std::string& nowDateHour, const Viewer& viewer) {
    const std::vector<std::uint16_t> issues = data.issues();
    // This must come before records[n], as n is the caller's number and may lie outside the
    // records.
    if (std::find(issues.begin(), issues.end(), n) == issues.end()) return false;
    const store::IssueRecord& issue = data.snapshot.records[n].issue();

    if (!seesVoters(data, n, viewer)) {
        // An issue both private and secret reads "private" to a viewer who may not see it at all.
        out << "Issue " << n << (seesIssue(data, n, viewer) ? " is secret: " : " is private: ")
            << countsText(issueRow(data, n, nowDateHour, viewer)) << '\n';
        return true;
    }
    std::vector<std::string> lines;
    std::size_t index = 0;
    for (const store::VoterEntry& entry : store::snapshotEntries(data.snapshot, n))
        lines.push_back(
            store::tallyLine(index++, data.cp437NameOf(entry.account), entry.value, issue.kind));
    // The window's list is a sorted collection of the lines: byte order,
    // which is entry order up to entry 999.
    std::sort(lines.begin(), lines.end());
    out << store::tallyHeading(issue.kind) << '\n';
    // Converted only after the sort, which has to compare the CP437 bytes.
    for (const std::string& line : lines)
        out << utf8Of(line) << '\n';
    return true;
}

} // namespace report
