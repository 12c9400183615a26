#pragma once
// The account dialogs of the menus: Voters / Display (every user), Voters /
// Edit (accounts managers) and System / Change password (every user, for
// their own account). Each runs its dialogs modally and returns.

class TProgram;
class Workstation;

// Picks an account from "Player Data" and shows it in "Player Info".
void showVoter(TProgram& app, Workstation& ws);

// Picks an account from "Edit Voters" and lets the user change its name and
// privileges in "Edit Player Info"; a program manager may also set its
// password. Only what the user changed is written, onto the record as the
// file holds it at the save.
void editVoter(TProgram& app, Workstation& ws);

// Sets a new password for the logged-in account, typed twice alike.
void changePassword(TProgram& app, Workstation& ws);
