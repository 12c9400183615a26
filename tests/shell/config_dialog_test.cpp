#include "shell/config_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/setup_file.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_test::ShellFixture;

class ConfigDialogTest : public ShellFixture {
  protected:
    store::SetupRecord storedSetup() const { return store::loadSetup(paths().setupPath); }

    std::string rawSetup() const {
        std::ifstream in(paths().setupPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void setStored(std::uint16_t privileges, std::uint16_t disallow) const {
        store::SetupRecord s;
        s.newAccountPrivileges = privileges;
        s.disallowNewAccounts = disallow;
        ASSERT_EQ(store::saveSetup(paths().setupPath, s), store::SaveStatus::saved);
    }

    // System / Configure, by its hot letter.
    void openConfiguration() { screen.key(kbAltS).text("f"); }

    std::string dialogRegion() const { return screen.region(4, 2, 68, 14); }
};

TEST_F(ConfigDialogTest, AfterTheFirstAccountShowsTheThreePrivilegesMarked) {
    start();
    ASSERT_EQ(storedSetup().newAccountPrivileges, 0xFFE7);
    openConfiguration();
    runUntilInputEnds();
    EXPECT_EQ(dialogRegion(), "╔═[■]════════════════ System Configuration ════════════════════╗\n"
                              "║                                                              ║\n"
                              "║    Options                                                   ║\n"
                              "║    [ ] Disallow New Accounts                                 ║\n"
                              "║    [X] Create Issue Privilege for New Accounts               ║\n"
                              "║    [X] Create Category Privilege for New Accounts            ║\n"
                              "║    [X] Referee Issue Privilege for New Accounts              ║\n"
                              "║                                                              ║\n"
                              "║                                                              ║\n"
                              "║              Cancel  ▄                       OK    ▄         ║\n"
                              "║              ▀▀▀▀▀▀▀▀▀                     ▀▀▀▀▀▀▀▀▀         ║\n"
                              "╚══════════════════════════════════════════════════════════════╝");
}

TEST_F(ConfigDialogTest, OkWithoutChangesStoresTheWordWithoutBit15) {
    start();
    openConfiguration();
    screen.key(kbEnter);
    runUntilInputEnds();
    EXPECT_FALSE(shows("System Configuration"));
    EXPECT_EQ(storedSetup().newAccountPrivileges, 0x7FE7);
    EXPECT_EQ(storedSetup().disallowNewAccounts, 0);
    EXPECT_EQ(app->workstation().setup.newAccountPrivileges, 0x7FE7);
}

TEST_F(ConfigDialogTest, ClearingThePrivilegeBoxesKeepsTheOtherBits) {
    start();
    setStored(0xA5FF, 0);
    openConfiguration();
    screen.key(kbDown).key(kbSpace).key(kbDown).key(kbSpace).key(kbDown).key(kbSpace);
    screen.key(kbUp).key(kbUp).key(kbUp).key(kbSpace).key(kbEnter);
    runUntilInputEnds();
    EXPECT_EQ(storedSetup().newAccountPrivileges, 0x25F8);
    EXPECT_EQ(storedSetup().disallowNewAccounts, 1);
}

TEST_F(ConfigDialogTest, ShowsWhatAnotherWorkstationStoredMeanwhile) {
    start();
    setStored(0x0002, 1);
    openConfiguration();
    runUntilInputEnds();
    const std::string shown = dialogRegion();
    EXPECT_NE(shown.find("[X] Disallow New Accounts"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[ ] Create Issue Privilege"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[X] Create Category Privilege"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[ ] Referee Issue Privilege"), std::string::npos) << shown;
}

TEST_F(ConfigDialogTest, AnyNonzeroDisallowWordMarksOnlyItsOwnBox) {
    start();
    setStored(0x0000, 2);
    openConfiguration();
    screen.key(kbEnter);
    runUntilInputEnds();
    EXPECT_EQ(storedSetup().newAccountPrivileges, 0x0000);
    EXPECT_EQ(storedSetup().disallowNewAccounts, 1);
}

struct LeaveCase {
    const char* name;
    void (*leave)(TTestScreen&);
};

class ConfigDialogLeaveTest : public ConfigDialogTest,
                              public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ConfigDialogLeaveTest, SavesNothing) {
    start();
    const std::string before = rawSetup();
    openConfiguration();
    screen.key(kbSpace).key(kbDown).key(kbSpace);
    GetParam().leave(screen);
    runUntilInputEnds();
    EXPECT_FALSE(shows("System Configuration"));
    EXPECT_EQ(rawSetup(), before);
}

INSTANTIATE_TEST_SUITE_P(
    CancelEscAndCloseBox, ConfigDialogLeaveTest,
    ::testing::Values(LeaveCase{"Esc", [](TTestScreen& s) { s.key(kbEsc); }},
                      LeaveCase{"Cancel", [](TTestScreen& s) { s.key(kbTab).key(kbSpace); }},
                      LeaveCase{"CloseBox", [](TTestScreen& s) { s.click(7, 2); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST_F(ConfigDialogTest, ASaveThatCannotGetTheLockSaysSo) {
    start();
    const std::string before = rawSetup();
    // Another workstation reading the file holds the record's lock shared:
    // the dialog still reads it, but cannot write.
    auto other = platform::SharedFile::open(paths().setupPath, platform::OpenMode::existing);
    auto reading =
        platform::RangeLock::attempt(other, 0, store::setupRecordSize, platform::LockKind::shared);
    ASSERT_TRUE(reading.held());
    openConfiguration();
    screen.key(kbSpace).key(kbEnter);
    runUntilInputEnds();
    EXPECT_TRUE(shows("The settings could not be saved;")) << screen.text();
    EXPECT_TRUE(shows("please try again."));
    EXPECT_EQ(rawSetup(), before);
    EXPECT_EQ(app->workstation().setup.disallowNewAccounts, 0);
}

} // namespace
