#pragma once
// Who the report is for, and what of an issue that one may see: the issue
// window's own rules. A private issue is seen whole by account 0, its
// author, its referee and the accounts holding one of its entries; a secret
// issue's voters are listed to account 0 alone. Without an account the
// report is what an account without entries may see.

#include <cstdint>
#include <optional>

#include "tools/blreport/report_data.h"

namespace report {

struct Viewer {
    std::optional<std::uint16_t> account; // none: an account without entries
};

// Whether viewer sees issue n whole (else its number, category, kind and
// counts only).
bool seesIssue(const ReportData& data, std::uint16_t n, const Viewer& viewer);

// Whether viewer sees the per-voter lines of issue n.
bool seesVoters(const ReportData& data, std::uint16_t n, const Viewer& viewer);

} // namespace report
