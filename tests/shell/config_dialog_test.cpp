#include "shell/config_dialog.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "program/workstation.h"
#include "store/history_file.h"
#include "store/setup_file.h"
#include "terminal/test_screen.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include "tv/program.h"

namespace {

using shell_test::ShellFixture;

class ConfigDialogTest : public ShellFixture {
  protected:
    store::SetupRecord storedSetup() const { return store::loadSetup(paths().setupPath, true); }

    std::string rawSetup() const { return test_support::readText(paths().setupPath); }

    void setStored(std::uint16_t privileges, std::uint16_t disallow) const {
        store::SetupRecord s;
        s.newAccountPrivileges = privileges;
        s.disallowNewAccounts = disallow;
        ASSERT_EQ(store::saveSetup(paths().setupPath, s), store::Outcome::done);
    }

    // System / Configure, by its hot letter.
    void openConfiguration() { screen.key(kbAltS).text("f"); }

    // Where "System Configuration" stands on the 80 by 25 screen.
    inline static const TRect dialogBox{4, 2, 68, 14};
};

TEST_F(ConfigDialogTest, AfterTheFirstAccountShowsTheThreePrivilegesMarked) {
    start();
    ASSERT_EQ(storedSetup().newAccountPrivileges, 0xFFE7);
    openConfiguration();
    runUntilInputEnds();
    EXPECT_SCREEN_AT(screen, dialogBox, R"(
╔═[■]════════════════ System Configuration ════════════════════╗
║                                                              ║
║    Options                                                   ║
║    [ ] Disallow New Accounts                                 ║
║    [X] Create Issue Privilege for New Accounts               ║
║    [X] Create Category Privilege for New Accounts            ║
║    [X] Referee Issue Privilege for New Accounts              ║
║                                                              ║
║                                                              ║
║              Cancel  ▄                       OK    ▄         ║
║              ▀▀▀▀▀▀▀▀▀                     ▀▀▀▀▀▀▀▀▀         ║
╚══════════════════════════════════════════════════════════════╝
)");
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

    // The history names the manager and each field as it was and became.
    const test_support::Bytes raw =
        test_support::readBytes(store::historyPathBeside(paths().setupPath));
    const store::HistoryRead read = store::readHistoryChain(std::as_bytes(std::span(raw)));
    ASSERT_FALSE(read.entries.empty());
    const store::HistoryEvent& last = read.entries.back().event;
    EXPECT_EQ(last.kind, store::HistoryKind::setupChanged);
    EXPECT_EQ(last.account, 0);
    EXPECT_EQ(store::decodeSubjectChanges(last.body).value().changes,
              (std::vector<store::FieldChange>{
                  {store::HistoryField::newAccountPrivileges, "A5FF", "25F8"},
                  {store::HistoryField::disallowNewAccounts, "0", "1"}}));
}

TEST_F(ConfigDialogTest, ShowsWhatAnotherWorkstationStoredMeanwhile) {
    start();
    setStored(0x0002, 1);
    openConfiguration();
    runUntilInputEnds();
    EXPECT_SCREEN_AT(screen, dialogBox, R"(
╔═[■]════════════════ System Configuration ════════════════════╗
║                                                              ║
║    Options                                                   ║
║    [X] Disallow New Accounts                                 ║
║    [ ] Create Issue Privilege for New Accounts               ║
║    [X] Create Category Privilege for New Accounts            ║
║    [ ] Referee Issue Privilege for New Accounts              ║
║                                                              ║
║                                                              ║
║              Cancel  ▄                       OK    ▄         ║
║              ▀▀▀▀▀▀▀▀▀                     ▀▀▀▀▀▀▀▀▀         ║
╚══════════════════════════════════════════════════════════════╝
)");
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

// Another workstation saves the settings while this one's dialog is open:
// only the box this user changed goes over what it saved.
TEST(ConfigDialogMerge, KeepsWhatAnotherWorkstationSavedWhileTheDialogWasOpen) {
    test_support::ScratchDir dir;
    const store::DataPaths paths = store::DataPaths::fromDataDir(dir.path());
    store::SetupRecord before;
    before.newAccountPrivileges = 0xFFE7;
    ASSERT_EQ(store::saveSetup(paths.setupPath, before), store::Outcome::done);

    // The second opening of the setup file is the save: the other
    // workstation's save comes just before it.
    struct SaveInBetween : platform::SysCalls {
        std::string setupPath;
        int opens = 0;
        int open(const char* path, int flags, mode_t mode) override {
            if (setupPath == path && ++opens == 2) {
                store::SetupRecord theirs;
                theirs.newAccountPrivileges = 0x0FE6;
                theirs.disallowNewAccounts = 1;
                EXPECT_EQ(store::saveSetup(setupPath, theirs), store::Outcome::done);
            }
            return platform::SysCalls::open(path, flags, mode);
        }
    } sys;
    sys.setupPath = paths.setupPath;

    platform::FixedClock clock{shell_test::fixedNow};
    Workstation ws(paths, clock, {&sys});
    TTestScreen screen{80, 25};
    TApplication app{screen, test_support::defaultCreators()};
    // Referee off, then OK.
    screen.key(kbDown).key(kbDown).key(kbDown).key(kbSpace).key(kbEnter);
    systemConfiguration(app, ws);

    const store::SetupRecord stored = store::loadSetup(paths.setupPath, true);
    EXPECT_EQ(stored.newAccountPrivileges, 0x0FE2);
    EXPECT_EQ(stored.disallowNewAccounts, 1);
    EXPECT_EQ(ws.setup.newAccountPrivileges, 0x0FE2);
    EXPECT_EQ(sys.opens, 2);
}

TEST(ConfigDialogMerge, ChangedBoxesTakeTheChoiceTheRestTheFile) {
    struct Case {
        std::uint16_t shown, chosen, current, stored;
    };
    const Case cases[] = {
        {0xFFCE, 0xFFCE, 0xFFCE, 0xFFCE}, // nothing changed anywhere
        {0xFFCE, 0xFFC6, 0xFFCE, 0xFFC6}, // the user cleared a box
        {0xFFCE, 0xFFCE, 0x0003, 0x0003}, // another workstation changed all
        {0xFFCE, 0xFFCF, 0x00C4, 0x00C5}, // both, on different boxes
        {0x0000, 0x0002, 0x0002, 0x0002}, // both set the same box
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeConfigValue(c.shown, c.chosen, c.current), c.stored)
            << std::hex << c.shown << ' ' << c.chosen << ' ' << c.current;
}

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
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   The settings could not be saved;   ║
║           please try again.          ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    EXPECT_EQ(rawSetup(), before);
    EXPECT_EQ(app->workstation().setup.disallowNewAccounts, 0);
}

} // namespace
