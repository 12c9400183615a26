#pragma once
// What blreport reads of a data directory: one consistent copy of the
// issues and categories files (read whole under a shared header lock, held
// only for that read), the names as the names file holds them, and the
// problems met on the way. Nothing is ever written or created.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_paths.h"
#include "store/elect_check.h"

namespace report {

// CP437 text of the files as UTF-8; a line feed stays a line feed.
std::string utf8Of(std::string_view cp437);

struct ReportData {
    store::DataSnapshot snapshot;
    store::CheckResult check;          // the issues reached, in list order, and the faults
    std::vector<std::string> names;    // account n's name (CP437) as the program shows it
    std::vector<std::string> problems; // what could not be read, one line each
    bool electRead = false;            // false: no issue could be read at all

    // The issues reached: the category lists in order, then the settled
    // list, oldest first.
    std::vector<std::uint16_t> issues() const;
    // Account n's name, as the files hold it (CP437) and as UTF-8;
    // "account #n" for one the names file does not hold.
    std::string cp437NameOf(std::uint16_t account) const;
    std::string nameOf(std::uint16_t account) const { return utf8Of(cp437NameOf(account)); }
    // Category c's name; "category #c" for one the categories file lacks.
    std::string categoryOf(std::uint16_t category) const;
};

ReportData readReportData(const store::DataPaths& paths);

} // namespace report
