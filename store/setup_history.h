#pragma once
// The history event of a setup change: the fields that changed, old and new
// value as text. The reserved bytes are never recorded.

#include <cstdint>
#include <vector>

#include "store/history_event.h"
#include "store/setup_record.h"

namespace store {

// The fields of a setup record the history follows, as texts: the new
// account privileges as four hex digits, the disallow word in decimal.
std::vector<FieldChange> setupFieldsOf(const SetupRecord& setup);

// The event of the setup going from before to after, made by actor; none
// when no field the history follows changed.
std::vector<HistoryEvent> setupEvents(const SetupRecord& before, const SetupRecord& after,
                                      std::uint16_t actor);

} // namespace store
