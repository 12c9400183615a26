#pragma once
// System / Configure: the program manager's settings for the whole group
// (whether new accounts may be opened, what a new account may do). Reads
// the setup file afresh, so changes from other workstations show; on OK the
// boxes the user changed go over what the file holds by then, so settings
// other workstations saved while the dialog was open are kept.

#include <cstdint>

class TProgram;
class Workstation;

void systemConfiguration(TProgram& app, Workstation& ws);

// The check-box value of a setup: bit 0 "Disallow New Accounts", bits 1 to
// 15 the new-account privileges from bit 0 on.
std::uint16_t configValue(std::uint16_t newAccountPrivileges, std::uint16_t disallowNewAccounts);

// The check-box value to store: the boxes changed from shown to chosen take
// their chosen state, every other bit keeps its current one (the file's).
std::uint16_t mergeConfigValue(std::uint16_t shown, std::uint16_t chosen, std::uint16_t current);
