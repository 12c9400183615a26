#pragma once
// The history report. As CSV: a header row, then one row per record with
// the fields sequence, time, account, event, issue, voter, value and
// changes (each "field: old → new", "; " between them). As JSON:
// {"history": [...]}, one object per record with the same fields, numbers
// as numbers, what a record lacks as null, the changes an array of
// {"field", "old", "new"}.

#include <ostream>
#include <vector>

#include "tools/blreport/history_rows.h"

namespace report {

void writeHistoryCsv(std::ostream& out, const std::vector<HistoryRow>& rows);
void writeHistoryJson(std::ostream& out, const std::vector<HistoryRow>& rows);

} // namespace report
