#pragma once
// The "History" window of an issue: the events the history records of it,
// newest first, in a scrolling list, under the issue window's rules (the
// browse shows it only for an issue the account may see; a secret issue's
// votes are named to account 0 alone).

#include <string>
#include <vector>

#include "store/elect_records.h"
#include "store/history_event.h"

class TProgram;
class Workstation;

// The lines of the window for issue, from entries (oldest first): per event
// its time, account and kind, then a line per field changed, its old and new
// text apart. voters says whether the votes name their accounts.
std::vector<std::string> issueHistoryLines(const Workstation& ws,
                                           const std::vector<store::HistoryEntry>& entries,
                                           const store::IssueRecord& issue, bool voters);

// The window's lines for issue, from the history beside the elect file: its
// events as issueHistoryLines gives them, a line that none is recorded, or
// the one line that says why the history cannot be read.
std::vector<std::string> readIssueHistory(const Workstation& ws, const store::IssueRecord& issue);

// Shows the window: cmOK (Next) or cmCancel (Esc, the browse stops). A
// history that cannot be read is said in the window's first line.
unsigned short showIssueHistory(TProgram& app, Workstation& ws, const store::IssueRecord& issue);
