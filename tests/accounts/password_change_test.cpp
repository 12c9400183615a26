/*
 * Scripts the keyboard and mouse for changePassword, then compares the resulting screen and the
 * bytes of the names file with what is expected. A test queues its input in screen before starting
 * the dialog, since the dialog reads from that queue. Scripts that carry the dialog to its end run
 * through change(); those that stop halfway run through changeUntilInputEnds(), which leaves the
 * last picture on the screen to be examined. Tests of refused changes snapshot the whole names
 * file first and expect it back byte for byte.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "accounts/voter_dialogs.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "platform/sys_calls.h"
#include "store/file_options.h"
#include "tests/accounts/voter_dialog_fixture.h"

namespace {

using namespace store;

class PasswordChangeTest : public accounts_test::VoterDialogFixture {
  protected:
    PasswordChangeTest() {
        // Ann's account goes in ahead of Bob's, so index 1 in the tests below means Bob, whose
        // password starts as "tulip".
        addAccount("Ann Able", "pw", allPrivileges);
        addAccount("Bob Baker", "tulip", 0xA5E5);
        logInAs(1, 0xA5E5);
    }
    void change() { changePassword(app, *ws); }
    void changeUntilInputEnds() {
        runUntilInputEnds([&] { changePassword(app, *ws); });
    }
    // The two runs of "New Password", each closed with Enter.
    void typeTwice(const std::string& first, const std::string& second) {
        screen.text(first).key(kbEnter).text(second).key(kbEnter);
    }
};

TEST_F(PasswordChangeTest, AsksTwiceTheSecondTimeWithItsHeading) {
    changeUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(20, 11, 58, 23), R"(
╔═[■]═══════ New Password ═══════════╗
║                                    ║
║                                    ║
║    Please enter a new password:    ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║              OK  ▄                 ║
║              ▀▀▀▀▀                 ║
╚════════════════════════════════════╝)");
    // The run above was given no input, so this one starts again at the first entry; a single
    // "lilac" with Enter brings up the second, whose heading fills row 12, blank the first time.
    screen.text("lilac").key(kbEnter);
    changeUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(20, 12, 58, 15), R"(
║        RE-ENTER TO CONFIRM         ║
║                                    ║
║    Please enter a new password:    ║)");
}

TEST_F(PasswordChangeTest, TheNewPasswordLogsInAndTheOldOneNoLonger) {
    const std::string before = storedBytes(1);
    typeTwice("Lilac", "Lilac");
    change();
    EXPECT_EQ(screen.pending(), 0U);
    // Typed as "Lilac" but opened with "LILAC": letter case does not count when a password is
    // checked.
    EXPECT_TRUE(opens(1, "LILAC"));
    EXPECT_FALSE(opens(1, "tulip"));
    EXPECT_TRUE(isHashed(stored(1)));
    const std::string after = storedBytes(1);
    // Only bytes 0 to 25 and 40 to 41 must survive; the bytes between them are left out of the
    // comparison because the password changes.
    EXPECT_EQ(after.substr(0, 26), before.substr(0, 26)); // the name
    EXPECT_EQ(after.substr(40, 2), before.substr(40, 2)); // the privileges
    const auto file = namesFile();
    EXPECT_EQ(std::string(file.begin(), file.end()).find("Lilac"), std::string::npos);

    // The old password needs one more Enter than the new one, to dismiss the refusal, and the two
    // logins are told apart by their results, 0 and -1.
    screen.text("Bob").key(kbEnter).text("tulip").key(kbEnter);
    screen.key(kbEnter); // past "Sorry, wrong password..."
    EXPECT_EQ(exitCodeOf([&] { logIn(app, *ws); }), 0);
    screen.text("Bob").key(kbEnter).text("lilac").key(kbEnter);
    EXPECT_EQ(exitCodeOf([&] { logIn(app, *ws); }), -1);
}

TEST_F(PasswordChangeTest, TwelveCharactersAreStoredAndMoreAreCut) {
    struct Case {
        std::string typed;
        std::string opensWith;
    };
    const Case cases[] = {{"abcdefghijkl", "abcdefghijkl"}, {"abcdefghijklmnop", "abcdefghijkl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeTwice(c.typed, c.typed);
        change();
        EXPECT_EQ(stored(1).passwordLength, 12);
        EXPECT_TRUE(opens(1, c.opensWith));
        // Eleven characters must fail, which shows that the twelfth is really checked; of the
        // sixteen typed in the second case, "mnop" is dropped.
        EXPECT_FALSE(opens(1, c.opensWith.substr(0, 11)));
    }
}

// Whatever ends without two equal entries leaves the record as it was; only
// two different entries say so.
TEST_F(PasswordChangeTest, NothingChangesWithoutTwoEqualEntries) {
    struct Case {
        const char* what;
        void (*script)(TTestScreen&);
        bool told;
    };
    // "lilac" and "lilaC" count as different here, although a login ignores case. The click at
    // (23, 11) hits the close box: the dialog's left edge is column 20 and the box is drawn three
    // columns further, on the top row.
    const Case cases[] = {
        {"nothing typed", [](TTestScreen& s) { s.key(kbEnter); }, false},
        {"Esc at once", [](TTestScreen& s) { s.text("lilac").key(kbEsc); }, false},
        {"two different entries",
         [](TTestScreen& s) { s.text("lilac").key(kbEnter).text("lilaC").key(kbEnter); }, true},
        {"Esc on the confirmation",
         [](TTestScreen& s) { s.text("lilac").key(kbEnter).text("lilac").key(kbEsc); }, false},
        {"the close box of the confirmation",
         [](TTestScreen& s) { s.text("lilac").key(kbEnter).text("lilac").click(23, 11); }, false},
    };
    const auto before = namesFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(screen);
        // The message waits for a key, so the first run stops with it still on the screen. The
        // script is then queued afresh with one more Enter, letting change() run to its end.
        if (c.told) {
            changeUntilInputEnds();
            EXPECT_TRUE(shows("Password not confirmed.")) << screen.text();
            c.script(screen);
            screen.key(kbEnter);
        }
        change();
        // An empty queue shows that the dialog took the whole script and did not close early.
        EXPECT_EQ(screen.pending(), 0U);
        EXPECT_EQ(namesFile(), before);
    }
}

TEST_F(PasswordChangeTest, ABusyRecordIsToldAndKeepsTheOldPassword) {
    const auto before = namesFile();
    const auto other =
        platform::SharedFile::open(ws->paths.namesPath, platform::OpenMode::existing);
    // The lock covers just Bob's record, through a separate opening of the same file, and lasts to
    // the end of the test, so both runs below meet it.
    const auto recordLock =
        platform::RangeLock::attempt(other, accountOffset(1), accountRecordSize);
    ASSERT_TRUE(recordLock.held());
    typeTwice("lilac", "lilac");
    changeUntilInputEnds();
    EXPECT_TRUE(shows("The names file is busy.")) << screen.text();
    typeTwice("lilac", "lilac");
    screen.key(kbEnter);
    change();
    EXPECT_EQ(screen.pending(), 0U);
    EXPECT_EQ(namesFile(), before);
}

// The names file refuses the write (a full or failing disk): the user is
// told that nothing was saved, and the record is as it was.
TEST_F(PasswordChangeTest, AWriteThatFailsIsToldAndKeepsTheOldPassword) {
    // Remembers the descriptor of the names file when it is opened and fails each pwrite to it
    // with ENOSPC; other files are written normally. The comma expression sets errno before
    // yielding -1.
    struct NamesWriteFails : platform::SysCalls {
        int namesFd = -1;
        int open(const char* path, int flags, mode_t mode) override {
            const int fd = platform::SysCalls::open(path, flags, mode);
            if (std::string_view(path).ends_with("/bl_names.dat")) namesFd = fd;
            return fd;
        }
        ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
            if (fd == namesFd) return errno = ENOSPC, -1;
            return platform::SysCalls::pwrite(fd, buf, count, offset);
        }
    } sys;
    // The workstation is given a pointer to sys, so sys is declared first and outlives it.
    Workstation failing(store::DataPaths::fromDataDir(dir.path()), clock,
                        store::FileOptions{.sys = &sys});
    failing.passwordCost = test_support::cheapCost;
    logInFiles(failing);
    failing.currentUser = ws->currentUser;
    // Taken after the second workstation is set up, so that only the password change is measured.
    const auto before = namesFile();
    typeTwice("lilac", "lilac");
    runUntilInputEnds([&] { changePassword(app, failing); });
    EXPECT_TRUE(shows("The names file cannot be written.")) << screen.text();
    EXPECT_TRUE(shows("Nothing was saved."));
    EXPECT_EQ(namesFile(), before);
}

} // namespace
