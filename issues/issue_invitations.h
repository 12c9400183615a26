#pragma once
// What follows the storing of a new issue: the referee's note and the
// invitations, each with its note. A note that cannot be written is told,
// naming the account that was not notified; the issue and its entries stay
// stored.

#include <cstdint>

#include "store/elect_records.h"

class TProgram;
class Workstation;

// Appends the note for account, due from hour, about code ("R" referee,
// "C" invitation). Answers whether it was written; when not, the user has
// been told which account was not notified.
bool notifyAccount(TProgram& app, Workstation& ws, const store::DateHourField& hour,
                   std::uint16_t account, char code);

// Runs the "Invitations" list until it is canceled: each account chosen gets
// an invitation entry of the stored issue and an invitation note due at its
// start hour. Ends early, told, when the issue was settled meanwhile.
void sendInvitations(TProgram& app, Workstation& ws, const store::IssueRecord& stored);
