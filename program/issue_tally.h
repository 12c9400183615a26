#pragma once
// The tallies of the issue being visited: counted from its voter entries by
// the browse's entries walk, read by the issue window and the "Tally" window.
// They stay valid until the next walk; the lines live between the walk and
// the moment the browse leaves the issue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/elect_records.h"
#include "tv/collections.h"

class IssueTally {
  public:
    std::uint16_t myVotes = 0;      // the current account's entries with a positive value
    std::uint16_t myNays = 0;       // the current account's entries with a negative value
    std::uint16_t pendingCount = 0; // entries of any account with value 0 (invitations)
    // Selection issue: entries voting for outcome k, at [k] for k = 1 to 365;
    // [0] is never counted.
    std::array<std::uint16_t, store::maxOutcomes + 1> outcomeVotes{};

    // Before an issue's entries are walked: every counter back to 0.
    void resetCounts();
    // Room for the lines of a walk of this many entries, asked for as it
    // starts, so that the lines are written once and never moved.
    void reserveLines(std::size_t entries);
    // Files the line of entry index (from 0; one line per entry) with the
    // voter's name and the entry's value, for an issue of this kind.
    void addLine(std::size_t index, std::string_view name, std::int16_t value, std::uint16_t kind);
    // One line per entry, in text order (so in entry order up to entry 999):
    // the lines filed since they were last asked for, when there are any,
    // replace those of the walk before.
    TStringCollection& tallyLines();
    // When the browse leaves an issue: its lines are released.
    void leaveIssue();

  private:
    // The lines of a walk, written in the order the walk meets them; they
    // go into the collection all at once, in the order their numbers give,
    // so that no line is searched for or moved.
    struct Written {
        std::uint32_t index, end; // the entry, and where its line ends in written_
    };
    std::string written_;
    std::vector<Written> writtenLines_;
    TStringCollection lines_{16, 4};
};
