#pragma once
// Which issues a browse shows: the kind of browse picks them from the
// record as read, and a private issue (or a browse of the account's current
// issues) also needs an entry of the account, found by the entries walk.

#include <cstdint>
#include <string_view>

#include "store/elect_records.h"

// The eight browses of the Issues menu, as the issue window knows them too,
// and the issue window's preview of a new issue, which browses nothing.
enum class ScanKind : std::uint16_t {
    preview = 0,
    all = 1,
    open = 2,
    closed = 3,
    settled = 4, // the only kind that walks the settled list
    current = 5, // issues holding an entry (a vote or an invitation) of the account
    yours = 6,
    referee = 7,
    history = 8, // every issue, its history shown in place of its window
};

// Whether the browse of kind walking category's list (the settled list for
// ScanKind::settled) picks issue, for account, at date-hour now: the open
// and closed browses go by the voting period and the hour (the rules of
// store/vote_rules.h), not by the state last written.
bool scanPicks(ScanKind kind, const store::IssueRecord& issue, std::uint16_t category,
               std::int32_t account, std::string_view now);

// Whether account may see issue only if it holds one of its entries: always
// for ScanKind::current; for a private issue unless account is 0, its
// author or its referee.
bool needsOwnEntry(ScanKind kind, const store::IssueRecord& issue, std::int32_t account);
