#pragma once
// The elect file tests' ground: a fresh data directory with its elect file
// open, and a second workstation on the same directory at call.

#include <gtest/gtest.h>

#include "store/elect_file.h"
#include "tests/store/elect_test_support.h"

namespace elect_test {

class ElectFileTest : public ::testing::Test {
  protected:
    void SetUp() override { elect.openElectFile(dir.electPath(), shortWaitOptions()); }
    Bytes bytes() const { return readBytes(dir.electPath()); }
    // A second workstation on the same directory.
    void openOther(store::ElectFile& other) {
        other.openElectFile(dir.electPath(), shortWaitOptions());
    }

    DataDir dir;
    store::ElectFile elect;
};

} // namespace elect_test
