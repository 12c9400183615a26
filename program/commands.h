#pragma once
// The program's own commands (the menu items, 200 to 218) and help contexts
// (the menu items' hints, 1000 to 1020). Commands 201, 202 and 205 are the
// privileged ones: the log-in enables or disables them.

#include <cstdint>

enum : std::uint16_t {
    cmVoterDisplay = 200,
    cmVoterEdit = 201,
    cmConfigure = 202,
    cmIssuesAll = 203,
    cmIssuesReferee = 204,
    cmIssueCreate = 205,
    cmVoteCast = 206, // the issue window's answer for a cast vote, never an event
    cmLogin = 208,
    cmChangePassword = 209,
    cmVideo = 210,
    cmDosShell = 211,
    cmIssuesOpen = 212,
    cmIssuesCurrent = 213,
    cmIssuesSettled = 214,
    cmIssuesYours = 215,
    cmIssuesClosed = 216,
    cmReadMe = 217,
    cmAbout = 218,
    cmIssuesHistory = 219,
};

inline constexpr std::uint16_t firstProgramCommand = cmVoterDisplay;
inline constexpr std::uint16_t lastProgramCommand = cmIssuesHistory;

enum : std::uint16_t {
    hcLogin = 1000,
    hcChangePassword = 1001,
    hcConfigure = 1002,
    hcVideo = 1003,
    hcDosShell = 1004,
    hcExit = 1005,
    hcIssuesAll = 1006,
    hcIssuesCurrent = 1007,
    hcIssuesOpen = 1008,
    hcIssuesClosed = 1009,
    hcIssuesSettled = 1010,
    hcIssuesYours = 1011,
    hcIssuesReferee = 1012,
    hcIssueCreate = 1013,
    hcVoterDisplay = 1016,
    hcVoterEdit = 1017,
    hcReadMe = 1018,
    hcAbout = 1019,
    hcDisplayIssue = 1020, // the "Display an Issue" window
    hcIssuesHistory = 1021,
};
