#pragma once
// The report as JSON: {"as_of": "YYYY/MM/DD-HH", "issues": [...]}, one
// object per issue with the fields of the CSV; numbers as numbers, a count
// the issue's kind does not have as null, the outcome votes as an array
// (outcome 1 first, empty for a yes/no issue).

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/blreport/issue_rows.h"

namespace report {

// A JSON string of UTF-8 text: quotes, backslashes and control characters
// escaped.
std::string jsonString(std::string_view text);

void writeJson(std::ostream& out, const std::vector<IssueRow>& rows, const std::string& asOf);

} // namespace report
