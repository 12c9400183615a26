#pragma once
// A fresh temporary directory for one test, removed with everything in it.

#include "tests/support/scratch_dir.h"

namespace platform_test {

using ScratchDir = test_support::ScratchDir;

} // namespace platform_test
