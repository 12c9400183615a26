#pragma once
// Passwords in account records. The names file is readable by every
// workstation and its scrambling takes no key, so a record keeps a salted
// scrypt hash of the password, not the password:
//
//   - the hash covers the first passwordLength characters with a to z folded
//     to capitals, so the log-in compares without regard to the case of a to
//     z and still accepts a typed text that begins with the password;
//   - the 8 salt bytes are random and never all zero; the 13 password bytes
//     are the first 13 bytes of the hash (every one may be nonzero);
//   - a record whose salt is all zero holds a plain password, as older files
//     do; it is still accepted, and gets the hashed form when its password
//     is next set.
//
// The cost parameters are part of the file format: every workstation must
// hash with the same ones, and changing them invalidates every stored hash.
// The typed text is never copied beyond this module's own buffers, which
// are cleared before they are released.

#include <cstdint>
#include <string_view>

#include "store/account_record.h"
#include "store/store_error.h"

namespace store {

// scrypt's cost: N (a power of two), r and p.
struct PasswordCost {
    std::uint64_t N;
    std::uint32_t r;
    std::uint32_t p;
};

// The cost every stored hash is made with: about 60 ms and 16 MB per check
// on a current PC.
inline constexpr PasswordCost defaultPasswordCost{16384, 8, 1};

// The hash or the random salt could not be made (out of memory, no entropy).
class PasswordHashError : public StoreError {
  public:
    using StoreError::StoreError;
};

// Sets passwordLength, password and salt of record from the first 12
// characters of typed (which must not be empty); name and privileges stay.
// Throws std::invalid_argument for an empty text, PasswordHashError.
void setPassword(AccountRecord& record, std::string_view typed,
                 const PasswordCost& cost = defaultPasswordCost);

// Whether typed opens the record: its first passwordLength characters,
// compared without regard to the case of a to z, are the stored password.
// A typed text shorter than passwordLength does not match; characters beyond
// it are not looked at. A record with passwordLength 0 or above 12 has no
// usable password and matches nothing. Throws PasswordHashError.
bool passwordMatches(const AccountRecord& record, std::string_view typed,
                     const PasswordCost& cost = defaultPasswordCost);

// True when the record holds a hash; false for a plain password.
bool isHashed(const AccountRecord& record) noexcept;

} // namespace store
