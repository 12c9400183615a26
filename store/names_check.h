#pragma once
// The integrity check of bl_names.dat's count against its records. It only
// reads.

#include <string>
#include <vector>

#include "store/file_options.h"

namespace store {

struct NamesFindings {
    std::vector<std::string> faults; // one line each
    std::vector<std::string> notes;  // harmless leftovers of crashes
};

// A record is written before the count that covers it, so a count of n with
// n whole records, or n + 1 (an account creation cut short, whose slot the
// next creation takes), is sound; anything else is damage. A missing file
// holds no accounts yet. Throws NamesFileError when the file cannot be read.
NamesFindings checkNamesFile(const std::string& path, const FileOptions& options = {});

} // namespace store
