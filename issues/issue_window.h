#pragma once
// The "Display an Issue" window: one issue with its period, referee,
// question, state and counts, and where the viewer may act the controls to
// vote or to settle. It decides from the current hour whether voting is
// open and applies the voting rules when the window closes; it never reads
// or writes the elect file itself. A vote is offered and admitted by the
// store's own rule (store::admitVote), which the store applies again when it
// records the vote; the window counts nothing.
//
// While it waits for the viewer it stays live: once a second it asks its
// caller's follow whether the issue changed elsewhere, and at the turn of
// the hour it decides again; either way it is built again from the issue as
// it is now, with the viewer's focus, list row and radio button kept.

#include <cstdint>
#include <functional>

#include "issues/issue_browse_rules.h"
#include "store/elect_records.h"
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
    // Set when a vote is admitted (cmVoteCast): +1 aye, -1 nay, or the
    // outcome number of a selection vote; for addVoterEntry, which counts it.
    std::int16_t castValue = 0;
};

// Shows issue (the browse reads it, the issue creation fills it) for the
// browse's kind, or for ScanKind::preview the preview of a new issue, with
// the counts of its entries walk in ws.tally (myVotes, myNays, pendingCount,
// outcomeVotes; the preview needs none and zeroes the first three), its
// category named by ws.categoryTexts, its author and referee by
// ws.accountLine.
//
// Answers the command that ended it: cmOK (Next, no vote), cmCancel (Esc,
// the close box, the preview's Cancel), 12 (Tally), 13 (Edit, the referee's
// while the issue is unsettled) or cmVoteCast, with the value cast in shown. A refused vote
// ("Sorry, you've no more votes.") shows the window again with the user's choice kept. issue comes
// back with its state set by the hour (store::followHour: low four bits only; a settled issue keeps
// its state). A window that cannot be built ends the program with exit code 254.
//
// follow, when given, runs once a second while the window waits: it answers
// true when the issue changed in the file, having put the issue as now
// stored into issue and its tallies into ws.tally.
using IssueFollow = std::function<bool(store::IssueRecord& issue)>;
ushort displayIssue(TProgram& app, Workstation& ws, ScanKind scanKind, store::IssueRecord& issue,
                    IssueShowing& shown, const IssueFollow& follow = {});

// The commands of the Tally and Edit buttons.
inline constexpr ushort cmIssueTally = 12;
inline constexpr ushort cmIssueEdit = 13;
