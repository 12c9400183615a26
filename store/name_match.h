#pragma once
// How account names are compared: the letters that code page 437 holds in
// both cases (a to z, é/É, ñ/Ñ, ä/Ä, ö/Ö, ü/Ü, å/Å, æ/Æ, ç/Ç, σ/Σ, φ/Φ)
// without regard to case, every other byte as it is. The log-in finds an account by the
// beginning of its name; voter editing refuses a name another account holds
// or that begins another's, or another's begins.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/account_record.h"

namespace store {

// Whether the stored name begins with the typed text.
bool nameBeginsWith(std::string_view stored, std::string_view typed);

// Whether two names are the same name.
bool sameName(std::string_view a, std::string_view b);

// The account a log-in with the typed name reaches: the first in number
// order whose name begins with it.
std::optional<std::int32_t> findLoginAccount(const std::vector<AccountRecord>& accounts,
                                             std::string_view typedName);

} // namespace store
