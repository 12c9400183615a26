#pragma once
// The log-in: who uses this workstation. Asks for a full name, rebuilds the
// voter lists from the names file, checks the password of the account found
// or opens a new account, sets the current user and the privileged
// commands, and opens the elect and categories files.
//
// An abandoned or failed log-in does not return: it ends the program with
// platform::ProgramExit (code 0; 254 when a dialog cannot be built; the elect
// file's code after its failure box).

class TProgram;
class Workstation;

void logIn(TProgram& app, Workstation& ws);
