#pragma once
// The tallies of the issue being visited: counted from its voter entries by
// the browse's entries walk, read by the issue window and the "Tally" window.
// They stay valid until the next walk; the lines live between the walk and
// the moment the browse leaves the issue.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tv/collections.h"

inline constexpr std::size_t maxOutcomes = 365;

struct IssueTally {
    std::uint16_t myVotes = 0;      // the current account's entries with a positive value
    std::uint16_t myNays = 0;       // the current account's entries with a negative value
    std::uint16_t pendingCount = 0; // entries of any account with value 0 (invitations)
    // Selection issue: entries voting for outcome k, at [k] for k = 1 to 365;
    // [0] is never counted.
    std::array<std::uint16_t, maxOutcomes + 1> outcomeVotes{};
    // One line per entry, in text order (so in entry order up to entry 999).
    TStringCollection tallyLines{16, 4};

    // Before an issue's entries are walked: every counter back to 0.
    void resetCounts() {
        myVotes = myNays = pendingCount = 0;
        outcomeVotes.fill(0);
    }
    // When the browse leaves an issue: its lines are released.
    void leaveIssue() { tallyLines.freeAll(); }
};
