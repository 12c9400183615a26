#pragma once
// The shared UI fixture under the names the accounts tests first used.

#include "tests/support/ui_fixture.h"

namespace accounts_test {

using test_support::cheapCost;
using test_support::defaultCreators;
using test_support::WorkstationFixture;

} // namespace accounts_test
