#pragma once
// The record of bl_setup.dat, the group's settings. The file holds exactly
// one, scrambled over its 28 bytes. Little-endian.
//
//   offset | size | field
//   -------+------+-----------------------------------------------------------
//        0 |   24 | reserved: zero in a new file, written back as it was read
//       24 |    2 | newAccountPrivileges: privilege word of a new account
//       26 |    2 | disallowNewAccounts: nonzero = log-in opens no accounts

#include <cstddef>
#include <cstdint>

#include "store/little_endian.h"
#include "store/privileges.h"

namespace store {

struct SetupRecord {
    std::uint8_t reserved[24] = {};
    le16 newAccountPrivileges{allPrivileges};
    le16 disallowNewAccounts{0};

    // The record of a new file: all zero but every privilege bit.
    static SetupRecord defaults() { return SetupRecord{}; }
};

inline constexpr std::size_t setupRecordSize = 28;

static_assert(sizeof(SetupRecord) == setupRecordSize);
static_assert(alignof(SetupRecord) == 1);
static_assert(offsetof(SetupRecord, reserved) == 0);
static_assert(offsetof(SetupRecord, newAccountPrivileges) == 24);
static_assert(offsetof(SetupRecord, disallowNewAccounts) == 26);

} // namespace store
