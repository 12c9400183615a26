#pragma once
// How account names are compared: the letters a to z without regard to
// case, every other byte as it is. The log-in finds an account by the
// beginning of its name; voter editing refuses a name another account holds.

#include <string_view>

// Whether the stored name begins with the typed text.
bool nameBeginsWith(std::string_view stored, std::string_view typed);

// Whether two names are the same name.
bool sameName(std::string_view a, std::string_view b);
