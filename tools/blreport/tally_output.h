#pragma once
// --tally N: the per-voter lines of issue N as the "Tally" window lists
// them (its heading, then the lines in text order), or, for a secret issue,
// its counts only: the per-voter lines of a secret issue are never printed,
// whoever asks.

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/blreport/report_data.h"

namespace report {

// False when the data holds no issue N (nothing is printed).
bool writeTally(std::ostream& out, const ReportData& data, std::uint16_t n,
                const std::string& nowDateHour);

} // namespace report
