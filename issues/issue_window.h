#pragma once
// The "Display an Issue" window: one issue with its period, referee,
// question, state and counts, and where the viewer may act the controls to
// vote or to settle. It decides from the current hour whether voting is
// open and applies the voting rules when the window closes; it never reads
// or writes the elect file.
//
// Expects: ElectBuffer holds the issue (the browse reads it, the issue
// creation fills it); ws.tally holds the counts of its entries walk
// (myVotes, myNays, pendingCount, outcomeVotes; the preview needs none);
// ws.categoryTexts names the issue's category; ws.accountLine names its
// author and referee.
//
// Leaves: in ElectBuffer the state moved to open (2) or closed (3) by the
// hour (low four bits only; a settled issue keeps its state), and for an
// accepted vote castCount (an aye, a selection vote) or nayCount (a nay) one
// higher. The caller writes the record back if it keeps these. ws.tally and
// ElectSaveBuffer are not touched, except that the preview
// (ScanKind::preview) zeroes myVotes, myNays and pendingCount.

#include <cstdint>

#include "issues/issue_browse_rules.h"
#include "tv/collections.h"
#include "tv/types.h"

class TProgram;
class Workstation;

// The window's data record. Zeroed at the start of every showing.
struct IssueDisplayData {
    // The outcome list while the window runs; none once displayIssue returns
    // (the list is released with the window).
    TCollection* outcomeList = nullptr;
    // The outcome list's focused row when the window closed: 0 " NO VOTE",
    // k outcome k. For a referee, the winning outcome.
    std::uint16_t outcomeFocus = 0;
    // The radio buttons: 0 Skip, 1 Yes, 2 No, 3 Cancel. For a referee, the
    // verdict that settleIssue applies.
    std::uint16_t choice = 0;
};

// What one showing leaves for its caller.
struct IssueShowing {
    IssueDisplayData data;
    // Set when a vote is accepted (cmVoteCast): +1 aye, -1 nay, or the
    // outcome number of a selection vote; for addVoterEntry.
    std::int16_t castValue = 0;
};

// Shows the issue in ElectBuffer for the browse's kind, or for
// ScanKind::preview the preview of a new issue. Answers the command that
// ended it: cmOK (Next, no vote), cmCancel (Esc, the close box, the
// preview's Cancel), 12 (Tally), 13 (Edit, referee only) or cmVoteCast. A
// refused selection vote ("Sorry, you've no more votes.") shows the window
// again with the user's choice kept. A window that cannot be built ends the
// program with exit code 254.
ushort displayIssue(TProgram& app, Workstation& ws, ScanKind scanKind, IssueShowing& shown);

// The commands of the Tally and Edit buttons.
inline constexpr ushort cmIssueTally = 12;
inline constexpr ushort cmIssueEdit = 13;
