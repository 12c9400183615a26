#pragma once
// The present held against the history: every vote entry recorded, the
// counts replayed from the history equal to the stored ones, each account's
// privileges those of its last recorded change, each issue's fields those
// of its last edit, each category created with its name recorded (all of
// them when the history began with the directory, else those after the
// first recorded), the setup's fields those of its last recorded change.
// It only reads.

#include <optional>
#include <string>
#include <vector>

#include "store/elect_check.h"
#include "store/history_file.h"
#include "store/names_file.h"
#include "store/setup_record.h"

namespace store {

struct HistoryFindings {
    std::vector<std::string> faults;
    std::vector<std::string> notes;
};

// The history at path read whole; a missing one reads as empty. Throws
// CheckUnreadable.
HistoryRead readHistoryFile(const std::string& path, const FileOptions& options = {});

// electCheck: checkDataFiles of snapshot (its issue lists); setup: the
// setup file's record, none when it holds none.
HistoryFindings checkHistory(const HistoryRead& history, const DataSnapshot& snapshot,
                             const CheckResult& electCheck, const NamesSnapshot& names,
                             const std::optional<SetupRecord>& setup);

} // namespace store
