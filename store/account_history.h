#pragma once
// The history events of an account change: created, renamed, privileges
// changed, password changed (never the password nor its hash).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/account_record.h"
#include "store/history_event.h"

namespace store {

// The privilege word as the history writes it: four hex digits.
std::string privilegeText(std::uint16_t word);

// The events of account n going from before (none: created) to after, made
// by actor (historyNoAccount: the account itself).
std::vector<HistoryEvent> accountEvents(std::uint16_t n, const std::optional<AccountRecord>& before,
                                        const AccountRecord& after, std::uint16_t actor);

} // namespace store
