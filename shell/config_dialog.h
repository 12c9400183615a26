#pragma once
// System / Configure: the program manager's settings for the whole group
// (whether new accounts may be opened, what a new account may do). Reads
// the setup file afresh, so changes from other workstations show, and
// writes it back on OK.

#include <cstdint>

class TProgram;
class Workstation;

void systemConfiguration(TProgram& app, Workstation& ws);

// The check-box value of a setup: bit 0 "Disallow New Accounts", bits 1 to
// 15 the new-account privileges from bit 0 on.
std::uint16_t configValue(std::uint16_t newAccountPrivileges, std::uint16_t disallowNewAccounts);
