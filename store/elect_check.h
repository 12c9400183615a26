#pragma once
// The integrity check of a data directory's elect and categories files:
// a consistent copy of both files, and every invariant of their lists,
// chains and counts checked on that copy. It only reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/categories_file.h"
#include "store/elect_journal.h"
#include "store/elect_records.h"
#include "store/file_options.h"
#include "store/store_error.h"

namespace store {

// Both files as they stood at one moment (the elect file read whole under a
// shared header lock, so no change was half-way through).
struct DataSnapshot {
    std::vector<ElectRecordBuffer> records; // every whole record of bl_elects.dat
    std::uint64_t electSize = 0;
    std::vector<CategoryRecord> categories; // every whole record of bl_cats.dat
    std::uint64_t catsSize = 0;
    // The log beside the elect file. Its changes, when they fit the file, are
    // already applied to records: the check sees the file as the next holder
    // of the header lock will leave it. journalPending: the file lacked some.
    JournalLog journal;
    bool journalFits = false;
    bool journalPending = false;
};

// The elect file is missing or unreadable, or stayed locked; or another
// file the check reads (categories, setup) is unreadable.
class CheckUnreadable : public StoreError {
  public:
    using StoreError::StoreError;
};

// A missing categories file counts as empty.
DataSnapshot readDataFiles(const std::string& electPath, const std::string& catsPath,
                           const FileOptions& options = {});

struct CheckResult {
    std::vector<std::string> faults;          // one line each
    std::vector<std::string> notes;           // harmless leftovers of crashes, one line each
    std::vector<std::uint16_t> activeIssues;  // in list order, category by category
    std::vector<std::uint16_t> settledIssues; // oldest first
    std::size_t extensions = 0;               // reachable extension records
    std::size_t free = 0;                     // records on the free list
    std::size_t unreachable = 0;              // records on no list and in no chain
    bool sound() const noexcept { return faults.empty(); }
    std::string summary() const;
};

CheckResult checkDataFiles(const DataSnapshot& snapshot);

// The voter entries of listed issue n, along its chain. Use on a sound
// snapshot; a broken chain yields what it reaches.
std::vector<VoterEntry> snapshotEntries(const DataSnapshot& snapshot, std::uint16_t n);

} // namespace store
