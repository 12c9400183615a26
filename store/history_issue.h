#pragma once
// Which issue a history event concerns, for the readers that show one
// issue's events (the History window, blreport --history N).

#include <cstdint>
#include <optional>

#include "store/history_event.h"

namespace store {

// The issue the event created, edited, settled or took a vote or an
// invitation for; none for the others (accounts, categories, the setup,
// the start, a recovery) and for a body that does not decode.
std::optional<std::uint16_t> issueOfEvent(const HistoryEvent& event);

} // namespace store
