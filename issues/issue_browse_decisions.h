#pragma once
// What a user decides in the issue window, carried to the elect file in one
// locked step on the issue as the file holds it then, never by writing back
// the copy the window showed: votes, invitations, edits and settlements made
// at other workstations meanwhile all stay. What cannot be done is told,
// with nothing written.

#include <cstdint>

#include "store/elect_records.h"

struct IssueDisplayData;
class TProgram;
class Workstation;

namespace store {
class RecordLock;
}

// Records the vote castValue of the current account on issue e. Under the
// header lock the vote is checked again by the window's rule
// (store::admitVote) and counted (store::countVote), and the issue's state
// follows the hour (store::followHour); a refused vote is told, with why.
void recordVote(TProgram& app, Workstation& ws, std::uint16_t e, std::int16_t castValue);

// The referee's verdict (data.choice; 0 settles nothing) and winning
// outcome (data.outcomeFocus) on issue e. mark is the visit's mark of e:
// an issue still held by its author, who is sending its invitations, is not
// settled (told). An issue settled meanwhile elsewhere is left alone (told).
// A cancel notes each of the issue's voters (noteCanceledVotes).
void settleShown(TProgram& app, Workstation& ws, std::uint16_t e, const IssueDisplayData& data,
                 store::RecordLock& mark);

// The referee's Edit of issue e, shown as shown: the form, then what it sets
// written onto the issue as the file holds it. Answers false when the issue
// was settled meanwhile (told). Otherwise true, with shown the issue to
// show again: as stored with the edit, or unchanged when the edit was not
// stored (told).
bool editShownIssue(TProgram& app, Workstation& ws, std::uint16_t e, store::IssueRecord& shown);
