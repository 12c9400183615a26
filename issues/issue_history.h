#pragma once
// The "History" window of an issue: the events the history records of it,
// newest first, in a scrolling list (issue_history_rows.h makes its rows),
// under the issue window's rules (the browse shows it only for an issue the
// account may see; a secret issue's votes are named to account 0 alone).

#include "store/elect_records.h"

class TProgram;
class Workstation;

// Shows the window: cmOK (Next) or cmCancel (Esc, the browse stops). A
// history that cannot be read is said in the window's first line.
unsigned short showIssueHistory(TProgram& app, Workstation& ws, const store::IssueRecord& issue);
