#pragma once
// Whether an issue was edited after votes were cast on it, as its window
// tells, read from the end of the history.

#include <cstdint>
#include <string>

#include "store/file_options.h"
#include "store/history_event.h"

namespace store {

// Fed the history's records newest first (HistoryFile::readBackwards): finds
// an edit of the issue that came after a vote cast on it (an invitation is
// no vote), since the issue's latest creation. more() answers false once the
// answer is known.
class EditAfterVotes {
  public:
    explicit EditAfterVotes(std::uint16_t issue) : issue_(issue) {}
    bool more(const HistoryEntry& entry);
    bool found() const noexcept { return found_; }

  private:
    std::uint16_t issue_;
    bool editSeen_ = false;
    bool found_ = false;
};

// The history at path read backwards, without its lock (a record being
// written does not decode and ends the walk). A history missing or
// unreadable answers false.
bool editedAfterVotes(const std::string& historyPath, std::uint16_t issue,
                      const FileOptions& options = {});

} // namespace store
