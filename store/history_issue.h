#pragma once
// Which issue a history event concerns, and one issue's events, for the
// readers that show them (the History window, blreport --history N).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/file_options.h"
#include "store/history_event.h"

namespace store {

// The issue the event created, edited, settled or took a vote or an
// invitation for; none for the others (accounts, categories, the setup,
// the start, a recovery) and for a body that does not decode.
std::optional<std::uint16_t> issueOfEvent(const HistoryEvent& event);

// The events of issue since its latest creation, oldest first, from the
// history at path (taken without its lock). They are read from the end
// back to that creation, each record linked to the one before it; a walk
// that cannot get there whole (a record being written, a broken link)
// reads the file's chain from the front instead, as far as it holds. A
// missing history holds none. Throws CheckUnreadable.
std::vector<HistoryEntry> readIssueEvents(const std::string& path, std::uint16_t issue,
                                          const FileOptions& options = {});

} // namespace store
