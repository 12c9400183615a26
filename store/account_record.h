#pragma once
// One account of bl_names.dat, in its plain form (the file holds it scrambled
// over its 50 bytes). Little-endian.
//
//   offset | size | field
//   -------+------+-----------------------------------------------------------
//        0 |   26 | name: NUL-terminated, NUL-padded (at most 24 characters)
//       26 |    1 | passwordLength: characters of the password (1 to 12)
//       27 |   13 | password: the password's scrypt hash, truncated to 13 bytes;
//          |      |   in a plain record (salt all zero) the characters,
//          |      |   NUL-padded
//       40 |    2 | privileges: privilege bits (privileges.h)
//       42 |    8 | salt: the hash's random salt, never all zero; all zero
//          |      |   marks a plain password as older files hold it
//
// A new record starts as 50 zero bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/little_endian.h"

namespace store {

inline constexpr std::size_t accountNameSize = 26;
inline constexpr std::size_t accountNameMaxLength = 24;
inline constexpr std::size_t passwordFieldSize = 13;
inline constexpr std::size_t passwordMaxLength = 12;
inline constexpr std::size_t saltSize = 8;

struct AccountRecord {
    char name[accountNameSize] = {};
    std::uint8_t passwordLength = 0;
    std::uint8_t password[passwordFieldSize] = {};
    le16 privileges{0};
    std::uint8_t salt[saltSize] = {};

    // The name up to its NUL (all 26 bytes when a damaged record has none).
    std::string nameText() const;
    // Stores the first 24 characters of text, NUL-padded through byte 24,
    // so the name is always terminated; byte 25 keeps its value.
    void setName(std::string_view text);
};

inline constexpr std::size_t accountRecordSize = 50;

static_assert(sizeof(AccountRecord) == accountRecordSize);
static_assert(alignof(AccountRecord) == 1);
static_assert(offsetof(AccountRecord, name) == 0);
static_assert(offsetof(AccountRecord, passwordLength) == 26);
static_assert(offsetof(AccountRecord, password) == 27);
static_assert(offsetof(AccountRecord, privileges) == 40);
static_assert(offsetof(AccountRecord, salt) == 42);

} // namespace store
