#include "program/elect_failure_box.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/program_exit.h"
#include "tests/support/ui_fixture.h"
#include "tv/program.h"

namespace {

// The store names the failure; the program ends with its code: 254 when the
// file could not be created, 3 after any other read, write or lock failure.
TEST(ElectFailureBox, EachFailureEndsTheProgramWithItsCode) {
    EXPECT_EQ(exitCodeOf(store::ElectOpenError(EACCES)), 254);
    EXPECT_EQ(exitCodeOf(store::ElectReadError(EIO)), 3);
    EXPECT_EQ(exitCodeOf(store::ElectWriteError(ENOSPC)), 3);
    EXPECT_EQ(exitCodeOf(store::ElectLockError(ENOLCK)), 3);
}

} // namespace

namespace {

class FailElectTest : public test_support::WorkstationFixture {};

TEST_F(FailElectTest, ShowsTheFailureInAnErrorBoxThenEndsWithItsCode) {
    runUntilInputEnds([&] { failElect(app, store::ElectWriteError(ENOSPC)); });
    EXPECT_TRUE(shows("Unable to write elect file."));
    screen.key(kbEnter);
    EXPECT_EQ(exitCodeOf([&] { failElect(app, store::ElectOpenError(EACCES)); }), 254);
}

} // namespace
