#pragma once
// One row of the history report per record: when, who, what, on which
// issue, and the fields it changed or the value it cast, under the issue
// window's rules of what viewer may see.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/history_file.h"
#include "tools/blreport/report_data.h"
#include "tools/blreport/viewer.h"

namespace report {

struct ChangeText {
    std::string field, before, after; // UTF-8; before empty for a field set at creation
};

struct HistoryRow {
    std::uint32_t sequence = 0;
    std::string time;    // "YYYY/MM/DD HH:MM", the workstation's clock
    std::string account; // who made the change; empty when none or not to be seen
    std::string event;   // "issue edited", "vote", "invitation", ...
    std::optional<std::uint16_t> issue;
    std::string voter;        // a vote's or an invitation's account, when it may be seen
    std::optional<int> value; // a vote's value (0: an invitation)
    std::vector<ChangeText> changes;
};

// The rows of entries, oldest first; only issue n's when n is given. An
// event of a private issue that viewer may not see keeps its sequence,
// time, kind, issue and value only; a vote of a secret issue loses its
// accounts unless viewer is account 0. An issue the files no longer hold is
// seen by account 0 alone.
std::vector<HistoryRow> historyRows(const std::vector<store::HistoryEntry>& entries,
                                    const ReportData& data, const Viewer& viewer,
                                    std::optional<std::uint16_t> n = std::nullopt);

// A change as one line: "question: Old? → New?", or "question: New?" when
// it had no text before.
std::string changeLine(const ChangeText& change);

} // namespace report
