#pragma once
// --tally N: the per-voter lines of issue N as the "Tally" window lists
// them (its heading, then the lines in text order), or its counts only when
// the viewer may not see them: a secret issue's lines are for account 0
// alone, a private issue's for those who see it.

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/blreport/report_data.h"
#include "tools/blreport/viewer.h"

namespace report {

// False when the data holds no issue N (nothing is printed).
bool writeTally(std::ostream& out, const ReportData& data, std::uint16_t n,
                const std::string& nowDateHour, const Viewer& viewer);

} // namespace report
