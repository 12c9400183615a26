#pragma once
// The voter selection list: one account picked from the voter list. Voter
// display and editing browse it, issue creation picks the referee from it
// and, again and again, the accounts to invite.
//
// The list shows the rows of ws.voterList in their sorted order and opens
// on the row ws.voterFocus names. Closed with OK, it sets ws.voterFocus to
// the row chosen and ws.chosenVoterLine to that row's text (the account
// number is then accountNumberOf(ws.chosenVoterLine)); closed otherwise it
// leaves both alone.

#include <cstdint>
#include <string>

#include "tv/types.h"

class TProgram;
class Workstation;

// The mode argument: positive browses (every row, all five marks shown),
// zero asks for a referee (only a row with the referee mark is taken),
// negative picks an account to invite (the names only).
inline constexpr std::int16_t voterBrowseMode = 1;
inline constexpr std::int16_t voterRefereeMode = 0;
inline constexpr std::int16_t voterInvitationMode = -1;

// Answers cmOK when a row was chosen, cmCancel when the list was closed
// otherwise (Cancel, Esc, the close box) or had no row to choose.
ushort selectVoter(TProgram& app, Workstation& ws, std::int16_t mode, const std::string& title);
