#pragma once
// The bits of the 16-bit privilege word shared by account records, the
// logged-in user and the setup file's newAccountPrivileges. Bits 5 to 15 are
// carried along and tested nowhere.

#include <cstdint>

namespace store {

inline constexpr std::uint16_t privCreateIssue = 0x01;
inline constexpr std::uint16_t privCreateCategory = 0x02;
inline constexpr std::uint16_t privReferee = 0x04;
inline constexpr std::uint16_t privAccountsManager = 0x08;
inline constexpr std::uint16_t privProgramManager = 0x10;

// Every bit set: the word of a fresh setup file and of account 0 at log-in.
inline constexpr std::uint16_t allPrivileges = 0xFFFF;

} // namespace store
