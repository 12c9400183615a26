#pragma once
// The report as CSV (RFC 4180): a header row, then one row per issue. A
// field with a comma, a quote or a line break is quoted, its quotes
// doubled. The outcome votes are one field, "3 0 2": outcome 1 first.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/blreport/issue_rows.h"

namespace report {

// text as one CSV field, quoted when it must be.
std::string csvField(std::string_view text);

void writeCsv(std::ostream& out, const std::vector<IssueRow>& rows);

} // namespace report
