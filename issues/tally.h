#pragma once
// The tally of an issue: its counts and one line per voter entry, gathered
// entry by entry while the browse walks the issue (tallyEntry), and the
// "Tally" window that lists the lines (showTally). The tallies themselves
// are ws.tally (program/issue_tally.h).

#include <cstddef>

#include "store/elect_records.h"

class TProgram;
class Workstation;

// Accounts entry e of issue, its entry number index (from 0, over the inline
// entries and the extensions alike): an invitation (0) to pendingCount, the
// current account's votes to myVotes (positive) or myNays (negative), a
// selection vote to outcomeVotes[value], and its line to tallyLines. The
// issue's kind chooses the line's format and its outcomeCount bounds the
// outcomes counted. A value outside 1 to min(outcomeCount, 365) counts for
// no outcome; its line still shows it.
void tallyEntry(Workstation& ws, const store::IssueRecord& issue, const store::VoterEntry& e,
                std::size_t index);

// The "Tally" window over ws.tally.tallyLines(), for issue (its kind chooses
// the heading). Leaves the lines in place, so a second Tally of the same
// issue shows them again. A window that cannot be built ends the program
// with exit code 254.
void showTally(TProgram& app, Workstation& ws, const store::IssueRecord& issue);
