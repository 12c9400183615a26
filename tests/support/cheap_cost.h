#pragma once
// The password hashing cost of the tests: the real cost takes a noticeable
// time per password, and the tests hash hundreds.

#include "store/password_hash.h"

namespace test_support {

inline constexpr store::PasswordCost cheapCost{16, 1, 1};

} // namespace test_support
