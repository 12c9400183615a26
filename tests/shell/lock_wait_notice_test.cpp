#include "shell/lock_wait_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/setup_file.h"
#include "tests/shell/shell_fixture.h"
#include "tv/keys.h"

namespace {

// A clock a second further at every look, so each idle pass shows a new
// time.
class TickingClock : public platform::Clock {
  public:
    std::time_t now() const override { return t_++; }

  private:
    mutable std::time_t t_ = test_support::fixedNow;
};

// Another workstation holds the setup record while this one opens System /
// Configure and saves it; its lock waits are long, so only the notice's Esc
// ends them early.
class LockWaitNoticeTest : public shell_test::ShellFixture {
  protected:
    TickingClock ticking;

    void startWaitingLong() {
        typeNewAccount("Ann Able");
        VoteAppSettings s = settings();
        s.fileOptions.lockWait.total = std::chrono::seconds{30};
        app = std::make_unique<TVoteApp>(screen, paths(), env, ticking, s);
        runUntilInputEnds();
    }

    std::string clockText() const { return screen.region(60, 1, 80, 2); }

    platform::SharedFile other =
        platform::SharedFile::open(paths().setupPath, platform::OpenMode::createIfMissing);
    void holdSetup() {
        held = platform::RangeLock::attempt(other, 0, store::setupRecordSize);
        ASSERT_TRUE(held.held());
    }
    platform::RangeLock held;

    inline static const TRect noticeArea{18, 9, 62, 16};
};

TEST_F(LockWaitNoticeTest, AWaitPastHalfASecondShowsTheNoticeAndTheClockGoesOn) {
    startWaitingLong();
    const std::string before = clockText();
    holdSetup();
    screen.key(kbAltS).text("f");
    const auto start = std::chrono::steady_clock::now();
    runUntilInputEnds();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{10})
        << "the run ends at the notice's first look at the input, not the wait's end";
    EXPECT_SCREEN_AT(screen, noticeArea, R"(
░░┌──────────────────────────────────────┐░░
░░│                                      │░░
░░│  Waiting for another workstation...  │░░
░░│                                      │░░
░░└──────────────────────────────────────┘░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)");
    EXPECT_NE(clockText(), before);
}

// Esc gives each wait up: the reading one opens the dialog on the record as
// read without its lock, the saving one is told as a busy save, and the
// notice is gone.
TEST_F(LockWaitNoticeTest, EscGivesTheWaitUpAsABusyLockEndsIt) {
    startWaitingLong();
    holdSetup();
    const std::string stored = test_support::readText(paths().setupPath);
    screen.key(kbAltS).text("f").key(kbEsc).key(kbSpace).key(kbEnter).key(kbEsc);
    const auto start = std::chrono::steady_clock::now();
    runUntilInputEnds();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{10});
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
    EXPECT_FALSE(shows("Waiting for another workstation"));
    EXPECT_EQ(test_support::readText(paths().setupPath), stored);
}

// Keys typed while the wait goes on are kept, in order, for when it is
// over: here System / Configure, typed during another wait.
TEST_F(LockWaitNoticeTest, KeysTypedDuringTheWaitAreHandledAfterIt) {
    startWaitingLong();
    LockWaitNotice notice(*app);
    screen.key(kbAltS).text("f");
    EXPECT_TRUE(notice.progress(lockNoticeDelay - std::chrono::milliseconds{1}));
    EXPECT_EQ(screen.pending(), 2U) << "no notice and no look at the input before half a second";
    EXPECT_TRUE(notice.progress(lockNoticeDelay));
    EXPECT_TRUE(shows("Waiting for another workstation..."));
    EXPECT_EQ(screen.pending(), 0U) << "read from the terminal";
    notice.dismiss();
    runUntilInputEnds();
    EXPECT_FALSE(shows("Waiting for another workstation..."));
    EXPECT_TRUE(shows("System Configuration"));
}

} // namespace
