/*
 * Builds the report's row for each issue from the snapshot. The verdict comes from the issue
 * record and the counts from the voter entries. issueRow works in an order that keeps the privacy
 * rule: first what every viewer may see, then the check, then the rest. A field filled above that
 * check is shown to everyone.
 */
#include "tools/blreport/issue_rows.h"

#include <algorithm>

#include "store/elect_records.h"
#include "store/vote_rules.h"

namespace report {

namespace {

// The report's word for the state the issue window shows at the hour now.
std::string stateOf(const store::IssueRecord& issue, const std::string& now) {
    switch (store::stateByHour(issue, now)) {
    case store::stateSettled:
        return "settled";
    case store::stateClosed:
        return "closed";
    case store::stateOpen:
        return "open";
    default:
        return "upcoming";
    }
}

void setVerdict(IssueRow& row, const store::IssueRecord& issue) {
    if (!store::isSettled(issue)) return;
    // Tested before the kind, so that a canceled selection does not report a winning outcome.
    if (issue.verdict == store::verdictCanceled) {
        row.verdict = "canceled";
    } else if (issue.kind == store::kindSelection) {
        row.verdict = "outcome";
        row.winningOutcome = issue.winningOutcome;
    } else {
        // As the issue window says it: any verdict but the ayes' or the
        // nays' is a cancel.
        row.verdict = issue.verdict == store::verdictAyes   ? "ayes"
                      : issue.verdict == store::verdictNays ? "nays"
                                                            : "canceled";
    }
}

// Zeroed counts are set up before counting, so an outcome without votes still shows as 0. The
// clamp keeps a bad outcome count in the record from sizing the vector: a negative one gives no
// outcomes, one too large gives maxOutcomes.
void setCounts(IssueRow& row, const store::IssueRecord& issue,
               const std::vector<store::VoterEntry>& entries) {
    const bool selection = issue.kind == store::kindSelection;
    if (selection)
        row.outcomeVotes.assign(
            static_cast<std::size_t>(std::clamp<int>(issue.outcomeCount, 0, store::maxOutcomes)),
            0);
    else
        row.ayes = row.nays = 0;
    // With three outcomes, the entries 1, 3, 0, 3 give the votes 1 0 2 and one pending. In a
    // selection a negative value or one above the last outcome is counted nowhere; in a yes/no
    // issue the sign alone decides.
    for (const store::VoterEntry& entry : entries) {
        const int value = entry.value;
        if (value == 0)
            ++row.pending;
        else if (!selection)
            ++*(value > 0 ? row.ayes : row.nays);
        else if (value >= 1 && value <= static_cast<int>(row.outcomeVotes.size()))
            ++row.outcomeVotes[static_cast<std::size_t>(value - 1)];
    }
}

} // namespace

// n indexes the records unchecked, so it must come from data.issues().
IssueRow issueRow(const ReportData& data, std::uint16_t n, const std::string& now,
                  const Viewer& viewer) {
    const store::IssueRecord& issue = data.snapshot.records[n].issue();
    IssueRow row;
    row.number = n;
    row.category = data.categoryOf(issue.category);
    row.kind = issue.kind == store::kindSelection ? "selection" : "yes/no";
    setCounts(row, issue, store::snapshotEntries(data.snapshot, n));
    // The access is plain "private" here, without saying whether the tally is secret too.
    if (!seesIssue(data, n, viewer)) {
        row.access = "private";
        return row;
    }
    row.author = data.nameOf(issue.author);
    row.referee = data.nameOf(issue.referee);
    row.access = (issue.flags & store::flagPrivate) ? "private" : "public";
    if (issue.flags & store::flagSecret) row.access += " secret";
    row.start = store::dateHourOf(issue.startHour);
    row.end = store::dateHourOf(issue.endHour);
    row.settlement = store::dateHourOf(issue.settleHour);
    row.state = stateOf(issue, now);
    setVerdict(row, issue);
    row.question = utf8Of(store::issueText(issue));
    return row;
}

std::vector<IssueRow> issueRows(const ReportData& data, const std::string& nowDateHour,
                                const Viewer& viewer) {
    std::vector<IssueRow> rows;
    for (const std::uint16_t n : data.issues())
        rows.push_back(issueRow(data, n, nowDateHour, viewer));
    return rows;
}

// Set ayes mark a yes/no issue, which is why setCounts sets them to 0 even without votes. Each
// part can end in a comma because the pending count follows in both cases; a selection without
// outcomes gives just "0 pending".
std::string countsText(const IssueRow& row) {
    std::string text;
    if (row.ayes) {
        text = std::to_string(*row.ayes) + " for, " + std::to_string(row.nays.value_or(0)) +
               " against, ";
    } else {
        for (std::size_t k = 0; k < row.outcomeVotes.size(); ++k)
            text += "outcome " + std::to_string(k + 1) + ": " +
                    std::to_string(row.outcomeVotes[k]) + ", ";
    }
    return text + std::to_string(row.pending) + " pending";
}

} // namespace report
