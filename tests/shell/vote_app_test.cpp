/*
 * Drives the whole application on a test screen with queued keys and compares text, colours and
 * the state of its views. The usual course is start(), which queues the log-in and builds the
 * application, then further keys, then runUntilInputEnds(), which runs the main loop until the
 * queue is empty and leaves the screen as the user would see it. The application lives on between
 * such runs, so a test can go forward in steps. The log-in runs inside the constructor, so tests
 * of an abandoned or failed log-in build the application themselves and look at what it throws.
 * Derived fixtures change the surroundings before the start: a smaller screen, a shell script or a
 * read.me.
 */
#include "shell/vote_app.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/program_exit.h"
#include "shell/date_time_view.h"
#include "shell/file_viewer.h"
#include "shell/info_panel.h"
#include "tests/shell/shell_fixture.h"
#include "tv/streams.h"

namespace {

using shell_test::ShellFixture;

class VoteAppTest : public ShellFixture {};

TEST_F(VoteAppTest, MainScreenAfterTheFirstLogIn) {
    start();
    runUntilInputEnds();
    // Taken from the clock the application is given, so the expected text matches whatever time
    // that clock holds.
    const std::string time = formatDateTime(clock.localNow());
    EXPECT_SCREEN_AT(
        screen, TRect(0, 0, 80, 10),
        "  System        Issues          Voters       Help\n"
        "                                                            " +
            time +
            "\n"
            "\n"
            " ACCOUNT #    0     Ann Able                                SYSTEM INFO\n"
            " ----------------                    ╔╗ ╔═╗╦ ╦ ╔═╗╦═╗╦ ╦╔╦╗ -----------\n"
            "                                     ╠╩╗╠═╣║ ║ ║ ║╠╦╝║ ║║║║ # Voters     : 1\n"
            "                                     ╚═╝╩ ╩╩═╩═╚═╝╩╚═╚═╝╩ ╩ # Categories : 0\n"
            "                                     ────────────────────── # Issues     : 0\n"
            "\n");
    // Below the panel, the desktop.
    std::string background;
    // The shade character takes several bytes in UTF-8, so the row is appended piece by piece; the
    // std::string constructor that repeats a character takes a single char.
    for (int x = 0; x < 80; ++x)
        background += "░";
    EXPECT_EQ(screen.row(10), background);
    // The 11 characters of the text and 69 blanks make the full 80 columns, so leftovers further
    // right would show up.
    EXPECT_EQ(statusRow(), " Alt-X Exit" + std::string(69, ' '));
}

// The colours share the high digit 1 and differ in the low one: E for the panel, C for the logo, F
// for the clock. The logo is 22 columns wide from column 37, so (37, 4) and (58, 7) are its
// opposite corners.
TEST_F(VoteAppTest, PanelAndClockColours) {
    start();
    runUntilInputEnds();
    EXPECT_EQ(screen.attrAt(1, 3), 0x1E);  // "ACCOUNT #"
    EXPECT_EQ(screen.attrAt(0, 1), 0x1E);  // a blank of the panel
    EXPECT_EQ(screen.attrAt(75, 5), 0x1E); // the voter count
    EXPECT_EQ(screen.attrAt(37, 4), 0x1C); // the logo
    EXPECT_EQ(screen.attrAt(58, 7), 0x1C);
    EXPECT_EQ(screen.attrAt(60, 1), 0x1F); // the clock
    // The clock's text ends in column 78; the blank after it still belongs to the clock's view and
    // has its colour.
    EXPECT_EQ(screen.attrAt(79, 1), 0x1F);
}

TEST_F(VoteAppTest, CountTextsShowWhenAPartAsksForARedraw) {
    start();
    runUntilInputEnds();
    // The texts are plain fields of the workstation, set here from outside the main loop; the
    // redraw request brings them to the panel.
    app->workstation().categoryCountText = "7";
    app->workstation().issueCountText = "12";
    app->workstation().redrawInfoPanel();
    runUntilInputEnds();
    EXPECT_EQ(screen.region(60, 6, 80, 8), "# Categories : 7\n# Issues     : 12");
    EXPECT_EQ(screen.attrAt(75, 6), 0x1E);
}

TEST_F(VoteAppTest, AnAbandonedLogInEndsTheProgramWithZero) {
    screen.key(kbEsc);
    try {
        TVoteApp abandoned(screen, paths(), env, clock, settings());
        // Reached if the constructor returns. Normally it throws, and the object never comes to
        // exist.
        ADD_FAILURE() << "the log-in returned";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// The whole program runs on the system calls it is given: every data file
// it opens goes through them.
TEST_F(VoteAppTest, RunsOnInjectedSystemCallsAndShowsTheBoxOfAFailedNamesFileWrite) {
    // Passes each open on to the real call and remembers the descriptor of the names file. A write
    // to that descriptor then fails with EIO, while writes to other files go through.
    struct NamesWriteFails : platform::SysCalls {
        int namesFd = -1;
        int opens = 0;
        int open(const char* path, int flags, mode_t mode) override {
            const int fd = platform::SysCalls::open(path, flags, mode);
            ++opens;
            if (std::string_view(path).ends_with("/bl_names.dat")) namesFd = fd;
            return fd;
        }
        ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
            // The comma expression sets errno first and then yields -1, the way a failing system
            // call reports.
            if (fd == namesFd) return errno = EIO, -1;
            return platform::SysCalls::pwrite(fd, buf, count, offset);
        }
    } sys;
    // Because this file exists, start() would type the log-in of a known account; the test
    // therefore queues the new account itself.
    writeFile("bl_names.dat", std::string(2, '\0')); // a names file without accounts
    VoteAppSettings failing = settings();
    failing.fileOptions.sys = &sys;
    typeNewAccount("Ann Able");
    // The error box waits for a key when the queue is empty. The exception leaves the constructor
    // at that point, with the box still on the screen.
    EXPECT_THROW(TVoteApp(screen, paths(), env, clock, failing), TInputExhausted);
    EXPECT_GT(sys.opens, 0);
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║        Error in names file...        ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    // The failed write must leave the file with the same two bytes as before.
    EXPECT_EQ(test_support::readText(paths().namesPath), std::string(2, '\0'));
}

TEST_F(VoteAppTest, AltXEndsTheMainLoop) {
    start();
    screen.key(kbAltX);
    app->run(); // returns: no question is asked
    // Alt-X was taken from the queue. A question box would have found no key there and thrown out
    // of run().
    EXPECT_EQ(screen.pending(), 0U);
}

TEST_F(VoteAppTest, LogInAgainShowsTheNewAccountAtOnce) {
    start();
    // Alt-S opens the System menu and the letter picks the item; the log-in then reads the keys
    // queued after it. Account numbers start at 0, so the second account is number 1 while the
    // voter count becomes 2.
    screen.key(kbAltS).text("l");
    typeNewAccount("Bob Brown");
    runUntilInputEnds();
    EXPECT_EQ(screen.region(0, 3, 40, 4), " ACCOUNT #    1     Bob Brown");
    EXPECT_EQ(screen.region(60, 5, 80, 6), "# Voters     : 2");
}

TEST_F(VoteAppTest, ProgramCommandsAreTakenOthersLeftToTheFramework) {
    start();
    struct Case {
        ushort command;
        bool taken;
    };
    for (const Case c :
         {Case{cmVoterDisplay, true}, Case{cmVoteCast, true}, Case{207, true},
          Case{cmIssuesClosed, true}, Case{199, false}, Case{220, false}, Case{1000, false}}) {
        // A handler that takes a command sets the event to evNothing; a command left to the
        // framework keeps its event as it was.
        TEvent e = TEvent::command(c.command);
        // Esc closes the voter list, and the category choice of a browse.
        if (c.command == cmVoterDisplay || c.command == cmIssuesClosed) screen.key(kbEsc);
        app->handleEvent(e);
        EXPECT_EQ(e.what == evNothing, c.taken) << c.command;
        // Shows that the queued Esc was used by the commands that open something.
        EXPECT_EQ(screen.pending(), 0U) << c.command;
    }
}

TEST_F(VoteAppTest, TheIssuesKeysAndMenuItemsBrowse) {
    start();
    // Each asks for a category first; there is none yet.
    const std::vector<std::vector<ushort>> ways = {
        {kbF2}, {kbF3}, {kbF4}, {kbF5}, {kbAltI, 'l'}, {kbAltI, 's'}, {kbAltI, 'y'}, {kbAltI, 'h'}};
    // The four function keys and the four letters of the Issues menu all have to lead to the same
    // box. Enter closes it at the end of each round, so a box seen in the next round is a new one.
    for (const std::vector<ushort>& keys : ways) {
        for (const ushort k : keys)
            screen.key(k);
        runUntilInputEnds();
        EXPECT_TRUE(shows("No Categories yet created...")) << keys.front() << " " << keys.back();
        screen.key(kbEnter);
        runUntilInputEnds();
        EXPECT_FALSE(shows("No Categories yet created..."));
    }
}

TEST_F(VoteAppTest, AboutShowsTheVersion) {
    start();
    screen.key(kbAltH).text("a");
    runUntilInputEnds();
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]════════ Information ═════════════╗
║                                      ║
║             Ballorum v1.0            ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    screen.key(kbEnter);
    runUntilInputEnds();
    EXPECT_FALSE(shows("Ballorum v1.0"));
}

TEST_F(VoteAppTest, AnItemWithoutShortcutIsChosenByItsCommandNumberAsAKey) {
    start();
    // No menu is opened first: the command number, queued as if it were a key code, brings up the
    // box that Alt-H and "a" show.
    screen.key(cmAbout);
    runUntilInputEnds();
    EXPECT_TRUE(shows("Ballorum v1.0"));
}

TEST_F(VoteAppTest, VideoSwitchesTo50LinesAndBack) {
    start();
    runUntilInputEnds();
    // Kept to prove at the end that two switches give back the same screen, character for
    // character.
    const std::string at25 = screen.text();
    screen.key(kbAltS).text("v");
    runUntilInputEnds();
    EXPECT_EQ(screen.size().y, 50);
    EXPECT_EQ(screen.requestedRows(), 50);
    EXPECT_NE(app->screenMode & smFont8x8, 0);
    EXPECT_EQ(app->shadowSize.x, 1);
    // Bounds count from the owner, which begins on screen row 1 below the menu bar. Rows 0 to 8 of
    // the panel are thus screen rows 1 to 9, and the clock's row 0 is screen row 1. Neither moves
    // when the desktop grows.
    EXPECT_EQ(app->infoPanel->getBounds(), TRect(0, 0, 80, 9));
    EXPECT_EQ(app->dateTimeView->getBounds(), TRect(60, 0, 80, 1));
    EXPECT_NE(statusRow().find("Alt-X Exit"), std::string::npos);

    screen.key(kbAltS).text("v");
    runUntilInputEnds();
    EXPECT_EQ(screen.size().y, 25);
    EXPECT_EQ(app->screenMode, smCO80);
    EXPECT_EQ(app->shadowSize.x, 2);
    EXPECT_EQ(app->infoPanel->getBounds(), TRect(0, 0, 80, 9));
    EXPECT_EQ(screen.text(), at25);
}

// The commonest terminal: the desktop has the 22 rows between the menu bar
// and the status line, and the log-in and the main screen show whole.
class VoteAppOn24Rows : public VoteAppTest {
  protected:
    // Done in the constructor, so the size is in place before a test builds an application on the
    // screen.
    VoteAppOn24Rows() { screen = TTestScreen(80, 24); }
};

TEST_F(VoteAppOn24Rows, TheLogInAndTheMainScreenShowWhole) {
    // No key is queued, so construction stops at the log-in dialog and app stays empty.
    UiFixture::runUntilInputEnds(
        [&] { app = std::make_unique<TVoteApp>(screen, paths(), env, clock, settings()); });
    std::string background;
    for (int x = 0; x < 80; ++x)
        background += "░";
    EXPECT_EQ(screen.row(9), std::string(80, ' '));
    EXPECT_EQ(screen.row(10), background);
    // The dialog fills rows 11 to 22, and row 23 is the status line. One row more and its lower
    // border would no longer fit on the desktop.
    EXPECT_SCREEN_AT(screen, TRect(0, 10, 80, 24), R"(
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░╔═[■]═══ TALVOX Log In ════════╗░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║    Enter your full name:     ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║            OK  ▄             ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║            ▀▀▀▀▀             ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░║                              ║░░░░░░░░░░░░░░░░░░░░░░░░░
░░░░░░░░░░░░░░░░░░░░░░░╚══════════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░░░
 Alt-X Exit)");

    // The second start begins anew and goes through the log-in to the main screen.
    app.reset();
    start();
    runUntilInputEnds();
    EXPECT_TRUE(shows("ACCOUNT #    0     Ann Able"));
    for (int y = 10; y < 23; ++y)
        EXPECT_EQ(screen.row(y), background) << y;
    EXPECT_EQ(statusRow(), " Alt-X Exit" + std::string(69, ' '));
}

// tmux and many terminals keep their size: the program stays on its 24
// rows and says once how to get 50 lines.
TEST_F(VoteAppOn24Rows, VideoOnATerminalThatKeepsItsSizeSaysOnceHowToGet50Lines) {
    // The screen still records the request, so the test can tell 50 rows asked for from 24 rows
    // kept.
    screen.ignoreRowRequests();
    start();
    screen.key(kbAltS).text("v");
    runUntilInputEnds();
    EXPECT_EQ(screen.requestedRows(), 50);
    EXPECT_EQ(screen.size().y, 24);
    EXPECT_TRUE(shows("This terminal keeps its size.")) << screen.text();
    EXPECT_TRUE(shows("make its window 50 lines")) << screen.text();
    screen.key(kbEnter);
    // The first of these switches goes back and the second asks for 50 lines again. With the one
    // before the box that makes three, so the 8x8 mode is on at the end, and this time without the
    // message.
    screen.key(kbAltS).text("v").key(kbAltS).text("v");
    runUntilInputEnds();
    EXPECT_NE(app->screenMode & smFont8x8, 0);
    EXPECT_FALSE(shows("This terminal keeps its size.")) << screen.text();
    EXPECT_EQ(statusRow(), " Alt-X Exit" + std::string(69, ' '));
}

class DosShellTest : public VoteAppTest {
  protected:
    // A command processor that leaves a mark and ends at once.
    std::string markingScript() const {
        // The script leaves a file named "ran" in the test's directory, which tells whether it was
        // started. The paths are quoted for the shell.
        const std::string script = dir.file("shell.sh");
        // The temporary stream closes the file at the end of this statement; Linux refuses to
        // execute a file that is still open for writing.
        std::ofstream(script) << "#!/bin/sh\necho ran > '" << dir.file("ran") << "'\n";
        ::chmod(script.c_str(), 0700);
        return script;
    }
};

TEST_F(DosShellTest, RunsComspecAndRedrawsTheScreen) {
    env.values["COMSPEC"] = markingScript();
    // SHELL names a program that does not exist, so the mark left by the script proves that
    // COMSPEC is the one used.
    env.values["SHELL"] = "/nonexistent/shell";
    start();
    runUntilInputEnds();
    const std::string before = screen.text();
    screen.key(kbAltS).text("d");
    runUntilInputEnds();
    EXPECT_TRUE(std::filesystem::exists(dir.file("ran")));
    // The notice goes to the shellOutput stream of the settings, a temporary file here, and so can
    // be read back.
    EXPECT_EQ(shellOutputText(), "\nType exit to return to BALLORUM.\n");
    EXPECT_EQ(screen.suspends(), 1);
    EXPECT_EQ(screen.text(), before);
}

TEST_F(DosShellTest, AShellThatCannotStartReturnsAtOnce) {
    env.values["COMSPEC"] = dir.file("no such shell");
    start();
    runUntilInputEnds();
    const std::string before = screen.text();
    screen.key(kbAltS).text("d");
    runUntilInputEnds();
    // The screen was given up for the attempt although no shell ran; the text below has to be
    // restored all the same.
    EXPECT_EQ(screen.suspends(), 1);
    EXPECT_EQ(screen.text(), before);
}

// On a wider terminal the clock keeps to the right edge, its last
// character in the last column, also when the terminal changes its width;
// on 80 columns it stands at 60 to 78; the panel spans the width, its
// texts where they stand on 80 columns.
TEST_F(VoteAppTest, TheClockKeepsToTheRightEdge) {
    const std::string time = formatDateTime(clock.localNow());
    start();
    // The clock's text is 19 characters long, so it starts at the width less 19: 120 gives 101, 81
    // gives 62 and 100 gives 81. 80 columns are the exception with 60, not 61. One application
    // goes through all the sizes in turn, both growing and shrinking.
    const struct {
        TPoint size;
        int clockAt;
    } cases[] = {{{120, 40}, 101}, {{81, 30}, 62}, {{80, 25}, 60}, {{100, 25}, 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.x);
        screen.resizeTo(c.size.x, c.size.y);
        runUntilInputEnds();
        EXPECT_EQ(screen.region(c.clockAt, 1, c.clockAt + 19, 2), time);
        EXPECT_EQ(app->infoPanel->getBounds().b.x, c.size.x);
        EXPECT_EQ(screen.region(60, 3, 71, 4), "SYSTEM INFO");
    }
}

TEST_F(VoteAppTest, TheViewerIsRegisteredForStreams) {
    start();
    // No viewer has been opened before, so the registration does not depend on one.
    EXPECT_TRUE(app->streamTypes().isRegistered("TFileViewer"));
}

// ---- the read-me viewer ----------------------------------------------------

class ReadMeTest : public VoteAppTest {
  protected:
    // Runs before the test body and writes to the data directory chosen by then. A test that wants
    // other text writes the file again, and one that changes dataDir needs a file of its own
    // there.
    void SetUp() override { writeFile("read.me", "Welcome to Ballorum.\n\nSecond paragraph.\n"); }
    // Relies on the application setting the pointer back to null when the window closes, by
    // whatever way; app must exist.
    bool viewerOpen() const { return app->readMeViewer != nullptr; }
};

TEST_F(ReadMeTest, F1ShowsTheFileInAWindowOverTheDesktop) {
    start();
    screen.key(kbF1);
    runUntilInputEnds();
    ASSERT_TRUE(viewerOpen());
    // Both rectangles are relative to the desktop, so equality means that the window covers all of
    // it.
    EXPECT_EQ(app->readMeViewer->getBounds(), app->deskTop->getExtent());
    const std::string title = " " + dir.file("read.me") + " ";
    EXPECT_NE(screen.row(1).find(title), std::string::npos) << screen.row(1);
    // Column 0 is the window's frame. region() leaves out blanks at the end of a row, so the empty
    // line of the file compares as the frame alone.
    EXPECT_EQ(screen.region(0, 2, 40, 5), "║Welcome to Ballorum.\n║\n║Second paragraph.");
    EXPECT_EQ(app->readMeViewer->number, 0);
}

// A read.me of UTF-8 is shown as UTF-8, also what code page 437 lacks;
// any other as code page 437.
TEST_F(ReadMeTest, AUtf8FileShowsAsUtf8AndAnyOtherAsCodePage437) {
    // The encoding is chosen for the file as a whole. In the third case the bytes C3 A9 would be a
    // valid é, but FF cannot occur in UTF-8, so they too are shown as two characters of code page
    // 437. The first literal is split before the d because a hex escape would otherwise take it in
    // as another digit.
    const struct {
        const char *content, *shown;
    } cases[] = {
        {"caf\xC3\xA9 \xC5\x81\xC3\xB3"
         "d\xC5\xBA\n\tx",
         "║caf\u00E9 \u0141\u00F3d\u017A\n║        x"},
        {"caf\x82 \xC9\xCD\xBB\n\tx", "║caf\u00E9 \u2554\u2550\u2557\n║        x"},
        {"caf\xC3\xA9 \xFFx\n", "║caf\u251C\u2310 \u00A0x\n║"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeFile("read.me", c.content);
        start();
        screen.key(kbF1);
        runUntilInputEnds();
        EXPECT_EQ(screen.region(0, 2, 20, 4), c.shown);
    }
}

TEST_F(ReadMeTest, F1AgainDoesNothingAndAClosedWindowComesBackWithTheNextNumber) {
    start();
    screen.key(kbF1).key(kbF1);
    runUntilInputEnds();
    // The second F1 found the window open and used up no number. A window gets the counter's value
    // before it is raised: 0 for the first and 1 for the one opened after Esc.
    EXPECT_EQ(app->windowCounter, 1);
    screen.key(kbEsc).key(kbF1);
    runUntilInputEnds();
    ASSERT_TRUE(viewerOpen());
    EXPECT_EQ(app->windowCounter, 2);
    EXPECT_EQ(app->readMeViewer->number, 1);
}

TEST_F(ReadMeTest, AKeyNoViewUsesClosesTheWindow) {
    for (ushort key : std::vector<ushort>{kbEsc, kbEnter, 'q'}) {
        // Each round needs a fresh application with no window; the account of the first round is
        // logged in to again.
        app.reset();
        start();
        screen.key(kbF1).key(key);
        runUntilInputEnds();
        EXPECT_FALSE(viewerOpen()) << key;
        EXPECT_TRUE(shows("ACCOUNT #")) << key;
    }
}

// The counterpart of the test above: a key that something else makes use of must not reach the
// window as an unused one and close it.
TEST_F(ReadMeTest, KeysThatBecomeCommandsLeaveTheWindowOpen) {
    for (ushort key : std::vector<ushort>{kbF2, kbF3, kbF4, kbF5, kbF6, kbF10, kbDown, kbRight}) {
        app.reset();
        start();
        screen.key(kbF1).key(key);
        runUntilInputEnds();
        EXPECT_TRUE(viewerOpen()) << std::hex << key;
    }
}

TEST_F(ReadMeTest, AltXEndsWithTheWindowOpen) {
    start();
    screen.key(kbF1).key(kbAltX);
    app->run();
    // Leaving the loop does not close the window; it still exists when run() returns and goes with
    // the application.
    EXPECT_TRUE(viewerOpen());
}

TEST_F(ReadMeTest, TheCloseBoxClosesItToo) {
    start();
    // The frame's top row is screen row 1, and its corner, line and bracket take columns 0 to 2,
    // so column 3 is the close box.
    screen.key(kbF1).click(3, 1);
    runUntilInputEnds();
    EXPECT_FALSE(viewerOpen());
    // Closing by mouse must clear the viewer's pointer as well, or F1 would take the window for
    // open and do nothing.
    screen.key(kbF1);
    runUntilInputEnds();
    EXPECT_TRUE(viewerOpen());
}

TEST_F(ReadMeTest, ScrollingRightPastAShortLineShowsItEmpty) {
    // 100 columns in a viewer 78 wide: it scrolls by 22 at most.
    writeFile("read.me", "short\n" + std::string(90, '-') + "0123456789\n");
    start();
    screen.key(kbF1);
    for (int i = 0; i < 30; ++i)
        screen.key(kbRight);
    runUntilInputEnds();
    // After 22 columns nothing is left of the 5 letters of "short". Of the 90 dashes 68 remain,
    // and with the 10 digits they fill the 78 columns exactly.
    EXPECT_EQ(screen.region(1, 2, 79, 4), "\n" + std::string(68, '-') + "0123456789");
}

TEST_F(ReadMeTest, HomeAndEndGoToTheFirstAndTheLastLine) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "line " + std::to_string(i) + " " + std::string(100, '.') + "\n";
    writeFile("read.me", text);
    start();
    // Right moves the text by one column, which cuts off the "l" of "line". End and Home change
    // the line and have to keep that column. Row 22 is the last text row, just above the lower
    // frame.
    screen.key(kbF1).key(kbRight).key(kbEnd);
    runUntilInputEnds();
    EXPECT_EQ(screen.region(0, 22, 12, 23), "║ine 40 ....");
    screen.key(kbHome);
    runUntilInputEnds();
    EXPECT_EQ(screen.region(0, 2, 12, 3), "║ine 1 .....");
}

TEST_F(ReadMeTest, ADataDirectoryOfAnyLengthWorks) {
    // Each name is short enough for a directory entry, but together they pass 220 characters, far
    // more than the window's title has room for. The change comes before start(), since paths() is
    // worked out from dataDir when it is called.
    dataDir = dir.path() + "/" + std::string(120, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(dataDir);
    writeFile("read.me", "From far away.\n");
    start();
    screen.key(kbF1);
    runUntilInputEnds();
    EXPECT_TRUE(viewerOpen());
    EXPECT_TRUE(shows("From far away."));
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/bl_names.dat"));
}

TEST_F(ReadMeTest, WithoutTheFileAnErrorBoxAndNoWindow) {
    std::filesystem::remove(dir.file("read.me"));
    start();
    screen.key(kbF1);
    runUntilInputEnds();
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║      Invalid drive or directory      ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    screen.key(kbEnter);
    runUntilInputEnds();
    EXPECT_FALSE(shows("Invalid drive or directory"));
    EXPECT_FALSE(viewerOpen());
    // The failed attempt has used up a number although no window came of it.
    EXPECT_EQ(app->windowCounter, 1);
}

} // namespace
