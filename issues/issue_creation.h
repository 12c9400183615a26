#pragma once
// Creating an issue, and the referee's edit of one. Both run one chain on a
// draft of the issue: the "Create an Issue" form, the referee's choice and,
// for a selection issue, the "Pool Size" dialog. Creation first asks for the
// category, then previews the new issue, stores it, notes its referee and
// sends invitations for as long as the user picks accounts.

#include <string>

#include "store/elect_records.h"
#include "store/vote_rules.h"
#include "tv/types.h"

class TProgram;
class Workstation;

// Issues / Create. Stores at most one issue; the information panel's issue
// count follows at once. While the invitations are sent the author holds the
// new issue's visit lock, so that it cannot be settled before they are all
// out.
void createIssue(TProgram& app, Workstation& ws);

// The referee's edit of issue; categoryText is its category's list text,
// shown on the form, and held what its entries hold as votes. Prepares the
// change on a copy: answers cmOK with the form's fields (kind, referee,
// access flags, outcomes, votes per voter, the three hours, the question)
// changed in issue, or cmCancel with issue unchanged. Once an entry holds a
// vote the form refuses another type, and the Pool Size dialog fewer
// outcomes than the highest voted for (store::admitEdit's rule), each told
// and offered again as typed. Never reads or writes the elect file: the
// caller writes the change back (copyIssueFields with
// IssueFields::settings) onto the issue as the file holds it then.
ushort editIssue(TProgram& app, Workstation& ws, const std::string& categoryText,
                 const store::HeldVotes& held, store::IssueRecord& issue);
