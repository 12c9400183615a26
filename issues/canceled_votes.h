#pragma once
// What follows a referee's cancel: every account that voted on the issue
// hears that its vote was canceled. A note that cannot be written is told,
// naming the account that was not notified; the cancel stands.

#include "store/elect_records.h"

class TProgram;
class Workstation;

// Appends one "X" note, due at once, for each account that holds a vote
// (an entry of any value but an invitation's 0) on canceled, as the cancel
// left it, in the order of their first votes. Entries it cannot walk are
// told, and no note is written then.
void noteCanceledVotes(TProgram& app, Workstation& ws, const store::IssueRecord& canceled);
