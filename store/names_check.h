#pragma once
// The integrity checks of bl_names.dat (its count against its records, and
// each record) and of bl_setup.dat. They only read.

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
// holds no accounts yet. Every account present is checked as well: its
// name must end within its field and its password length fit the field.
// Throws NamesFileError when the file cannot be read.
NamesFindings checkNamesFile(const std::string& path, const FileOptions& options = {});

// The setup file holds exactly one record; a missing file is created with
// the defaults at the next start, and a short one (a note) rewritten with
// them. Throws CheckUnreadable when the file
// cannot be read.
NamesFindings checkSetupFile(const std::string& path, const FileOptions& options = {});

} // namespace store
