#include "shell/info_panel.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "program/workstation.h"
#include "terminal/test_screen.h"
#include "tests/support/scratch_dir.h"
#include "tv/program.h"

namespace {

class InfoPanelTest : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;
    platform::FixedClock clock{1700000000};
    Workstation ws{store::DataPaths::fromDataDir(dir.path()), clock};
    TTestScreen screen{80, 25};
    TApplication app{screen, TProgInit{&TProgram::initStatusLine, &TProgram::initMenuBar,
                                       &TProgram::initDeskTop}};

    std::string panelRow(int y) {
        app.deskTop->insert(new TInfoPanel(TRect(0, 0, 80, 9), ws));
        app.flushScreen();
        return screen.region(0, 1 + y, 60, 2 + y);
    }
};

TEST_F(InfoPanelTest, NobodyLoggedInYetShowsNoNumber) {
    EXPECT_EQ(panelRow(2), " ACCOUNT #");
}

TEST_F(InfoPanelTest, NumberAtColumn14AndNameAt20) {
    ws.currentUser.accountNumber = 32767;
    ws.currentUser.name = "Zacharias Yellowhammer Jr";
    EXPECT_EQ(panelRow(2), " ACCOUNT #    32767 Zacharias Yellowhammer Jr");
}

} // namespace
