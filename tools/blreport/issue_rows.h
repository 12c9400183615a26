#pragma once
// One row of the report per issue: what the issue window shows of it, its
// state as of now, and its counts from the voter entries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/blreport/report_data.h"
#include "tools/blreport/viewer.h"

namespace report {

struct IssueRow {
    std::uint16_t number = 0;
    std::string category, author, referee;
    std::string kind;   // "yes/no" or "selection"
    std::string access; // "public" or "private", then " secret" when the tally is secret
    std::string start, end, settlement; // "YYYY/MM/DD-HH"
    std::string state;                  // "upcoming", "open", "closed" or "settled"
    std::string verdict; // settled: "ayes", "nays", "canceled" or (selection) "outcome"
    std::optional<int> winningOutcome; // a selection settled with an outcome
    std::optional<int> ayes, nays;     // yes/no
    int pending = 0;                   // invitations not yet used
    std::vector<int> outcomeVotes;     // selection: votes for outcomes 1, 2, ...
    std::string question;
};

// The state of an issue that is not settled follows the hours, as the issue
// window shows it: open from the start hour, closed from the end hour. A
// private issue that viewer may not see has its number, category, kind,
// access ("private") and counts only; its other fields stay empty.
std::vector<IssueRow> issueRows(const ReportData& data, const std::string& nowDateHour,
                                const Viewer& viewer);
// The row of issue n, one of data.issues().
IssueRow issueRow(const ReportData& data, std::uint16_t n, const std::string& nowDateHour,
                  const Viewer& viewer);

// The counts of row as one line: "3 for, 1 against, 0 pending" or
// "outcome 1: 3, outcome 2: 0, 1 pending".
std::string countsText(const IssueRow& row);

} // namespace report
