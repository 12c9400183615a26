#pragma once
// Browsing issues: the eight commands of the Issues menu. A browse asks for
// a category (or all), walks the lists of the elect file, and shows each
// issue that its kind picks and the account may see, one after the other,
// carrying out between two issues what the user chose: the tally, an edit,
// a vote, a settlement. It is the only place where a vote reaches the file.

#include "issues/issue_browse_rules.h"

class TProgram;
class Workstation;

// Returns when the walk is done (after "No more issues in this category."),
// when the user stops it with Esc, or at once when the category choice is
// cancelled. Holds no lock on return. A failed read or write of the elect
// file ends the program after its box.
void browseIssues(TProgram& app, Workstation& ws, ScanKind kind);
