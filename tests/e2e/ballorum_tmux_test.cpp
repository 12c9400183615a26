// ballorum itself in a terminal: tmux runs it at 80x25 (or the size a test
// names) on a fresh data
// directory, the test types as a user would and reads the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

class BallorumInTmux : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;
    std::string statusFile = dir.file("exit-status");

    // ballorum, then its exit status on the screen and in a file; the pane
    // stays open a while (a server left behind by a crashed test ends by itself)
    // so the test can look at what is left.
    std::unique_ptr<e2e::TmuxSession> startBallorum(int columns = 80, int rows = 25,
                                                    const std::string& tag = "",
                                                    const std::string& extraSetting = "") {
        const std::string command = std::string("'") + BALLORUM_BIN + "'; s=$?; echo $s > '" +
                                    statusFile + "'; echo \"exit status $s\"; exec sleep 300";
        std::vector<std::string> settings{"BALLORUM=" + dir.path(), "TERM=xterm-256color",
                                          "COMSPEC=/bin/sh", "LANG=C.UTF-8"};
        if (!extraSetting.empty()) settings.push_back(extraSetting);
        return std::make_unique<e2e::TmuxSession>(
            std::filesystem::path(dir.path()).filename().string() + tag, command, settings, columns,
            rows);
    }

    std::string exitStatus() const {
        std::ifstream in(statusFile);
        std::string s;
        std::getline(in, s);
        return s;
    }

    // The first account of an empty directory.
    void openFirstAccount(const e2e::TmuxSession& t) {
        ASSERT_TRUE(t.waitFor("TALVOX Log In")) << t.screen();
        t.type("Ann Able");
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Yours will be the first account")) << t.screen();
        EXPECT_TRUE(t.waitFor("and you will be the program manager."));
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Please enter a password:")) << t.screen();
        t.type("secret");
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("RE-ENTER TO CONFIRM")) << t.screen();
        t.type("secret");
        t.keys({"Enter"});
        // The panel stands behind the log-in from the start; the count
        // shows once the account is open.
        ASSERT_TRUE(t.waitFor("# Voters     : 1")) << t.screen();
        ASSERT_TRUE(t.waitForGone("RE-ENTER TO CONFIRM")) << t.screen();
    }
};

TEST_F(BallorumInTmux, FirstLogInMenusReadMeAboutAndExit) {
    std::ofstream(dir.file("read.me")) << "Hello from the read-me file.\nSecond line.\n";
    auto t = startBallorum();
    ASSERT_TRUE(t->started());
    openFirstAccount(*t);

    const std::string main = t->screen();
    EXPECT_NE(main.find("System"), std::string::npos) << main;
    EXPECT_NE(main.find("Issues"), std::string::npos);
    EXPECT_NE(main.find("Voters"), std::string::npos);
    EXPECT_NE(main.find("Help"), std::string::npos);
    EXPECT_NE(main.find("Alt-X Exit"), std::string::npos);
    EXPECT_NE(main.find("ACCOUNT #    0     Ann Able"), std::string::npos) << main;
    EXPECT_NE(main.find("# Voters     : 1"), std::string::npos);

    // The clock ticks: its text changes within a few seconds.
    const auto clockOf = [](const std::string& screen) {
        const auto rowStart = screen.find('\n') + 1;
        const auto rowEnd = screen.find('\n', rowStart);
        const std::string row = screen.substr(rowStart, rowEnd - rowStart);
        return row.size() >= 79 ? row.substr(60, 19) : std::string();
    };
    const std::string first = clockOf(main);
    EXPECT_TRUE(t->waitUntilChanged(clockOf, first, 5s)) << first;

    t->keys({"F10"});
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Switch to another account")) << t->screen();
    t->keys({"Down"});
    EXPECT_TRUE(t->waitFor("Change account password")) << t->screen();
    t->keys({"Escape"});
    t->keys({"Escape"});
    EXPECT_TRUE(t->waitForGone("Change account password"));

    for (const auto& [key, hint] :
         std::vector<std::pair<std::string, std::string>>{{"M-s", "Switch to another account"},
                                                          {"M-i", "Scan all issues"},
                                                          {"M-v", "Show a list of all the voters"},
                                                          {"M-h", "Display the read.me file"}}) {
        t->keys({key});
        EXPECT_TRUE(t->waitFor(hint)) << key << "\n" << t->screen();
        t->keys({"Escape"});
        EXPECT_TRUE(t->waitForGone(hint)) << key;
    }

    t->keys({"F1"});
    ASSERT_TRUE(t->waitFor("Hello from the read-me file.")) << t->screen();
    t->keys({"q"});
    ASSERT_TRUE(t->waitForGone("Hello from the read-me file.")) << t->screen();

    t->keys({"M-h"});
    ASSERT_TRUE(t->waitFor("About"));
    t->keys({"a"});
    ASSERT_TRUE(t->waitFor("Ballorum v1.0")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("Ballorum v1.0"));

    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
    EXPECT_EQ(exitStatus(), "0");
    // The terminal is the shell's again: nothing of the program is left.
    EXPECT_EQ(t->screen().find("Alt-X Exit"), std::string::npos) << t->screen();
}

// On 120x40 the clock's last character stands in the last column; a
// read.me of UTF-8 shows as UTF-8; a name typed in capitals finds its
// account whatever the accents ("JOS\u00C9 N\u00DA\u00D1EZ", whose \u00DA code
// page 437 holds only as \u00FA).
TEST_F(BallorumInTmux, WideTerminalUtf8ReadMeAndNamesInCapitals) {
    std::ofstream(dir.file("read.me")) << "Le caf\u00E9 \u0141\u00F3d\u017A.\n";
    auto t = startBallorum(120, 40);
    ASSERT_TRUE(t->started());
    ASSERT_TRUE(t->waitFor("TALVOX Log In")) << t->screen();
    t->type("Jos\u00E9 N\u00FA\u00F1ez");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Yours will be the first account")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Please enter a password:")) << t->screen();
    t->type("pw");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("RE-ENTER TO CONFIRM")) << t->screen();
    t->type("pw");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("# Voters     : 1")) << t->screen();

    const auto clockRow = [](const std::string& screen) {
        const std::size_t first = screen.find('\n');
        return screen.substr(first + 1, screen.find('\n', first + 1) - first - 1);
    };
    ASSERT_TRUE(t->waitUntil(
        [&](const std::string& s) {
            const std::string row = clockRow(s);
            return !row.empty() && std::isdigit(static_cast<unsigned char>(row.back()));
        },
        10s))
        << t->screen();
    // The row up to the clock is desktop pattern (three bytes a cell) and
    // blanks; the clock, 19 characters, ends in column 120.
    const std::string row = clockRow(t->screen());
    const std::size_t columns =
        std::count_if(row.begin(), row.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(columns, 120U) << row;

    t->keys({"F1"});
    ASSERT_TRUE(t->waitFor("Le caf\u00E9 \u0141\u00F3d\u017A.")) << t->screen();
    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();

    auto again = startBallorum(80, 25, "-again");
    ASSERT_TRUE(again->started());
    ASSERT_TRUE(again->waitFor("TALVOX Log In")) << again->screen();
    again->type("JOS\u00C9 N\u00DA\u00D1EZ");
    again->keys({"Enter"});
    ASSERT_TRUE(again->waitFor("Please enter your password:")) << again->screen();
    again->type("pw");
    again->keys({"Enter"});
    EXPECT_TRUE(again->waitFor("ACCOUNT #    0     Jos\u00E9 N\u00FA\u00F1ez")) << again->screen();
}

TEST_F(BallorumInTmux, WithoutReadMeF1ShowsTheErrorBox) {
    auto t = startBallorum();
    ASSERT_TRUE(t->started());
    openFirstAccount(*t);
    t->keys({"F1"});
    ASSERT_TRUE(t->waitFor("Invalid drive or directory")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("Invalid drive or directory"));
    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
}

TEST_F(BallorumInTmux, DosShellAndVideoReturnToTheProgram) {
    auto t = startBallorum();
    ASSERT_TRUE(t->started());
    openFirstAccount(*t);

    t->keys({"M-s"});
    t->keys({"d"});
    ASSERT_TRUE(t->waitFor("Type exit to return to BALLORUM.")) << t->screen();
    // The hint stands on a line of its own, the shell's prompt below it.
    EXPECT_NE(t->screen().find("\nType exit to return to BALLORUM.\n"), std::string::npos)
        << t->screen();
    ASSERT_TRUE(t->waitForGone("SYSTEM INFO"));
    t->type("exit");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("SYSTEM INFO")) << t->screen();
    EXPECT_TRUE(t->waitFor("Alt-X Exit"));

    // tmux does not act on the program's request for 50 rows; it is
    // resized here as a terminal that does would be (at once, so that the
    // program finds the rows it asked for), and the program takes the whole
    // screen, with its status line on the last row.
    const auto lastRow = [](const std::string& screen) {
        const auto end = screen.find_last_not_of('\n');
        const auto start = screen.rfind('\n', end);
        return screen.substr(start + 1, end - start);
    };
    for (int rows : {50, 25}) {
        t->resize(80, rows);
        t->keys({"M-s"});
        t->keys({"v"});
        const auto whole = [&](const std::string& s) {
            return std::count(s.begin(), s.end(), '\n') == rows &&
                   lastRow(s).find("Alt-X Exit") != std::string::npos &&
                   s.find("SYSTEM INFO") != std::string::npos;
        };
        EXPECT_TRUE(t->waitUntil(whole, 5s)) << rows << "\n" << t->screen();
    }
    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
    // The shell's lines from System / Dos stay as they were, and what comes
    // after the program is written below them, not over them.
    const std::string after = t->screen();
    const auto shellLine = after.find("Type exit to return to BALLORUM.");
    EXPECT_NE(shellLine, std::string::npos) << after;
    EXPECT_GT(after.find("exit status 0"), shellLine) << after;
}

// The rows of a captured screen.
std::vector<std::string> rowsOf(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(screen.substr(start, end - start));
    return rows;
}

// With 24-bit colour whole frames go out directly, past curses: after a
// resize and after the shell the screen is drawn whole, and the clock's
// ticks land in the clock's row (curses must not move the cursor under
// them).
TEST_F(BallorumInTmux, ATrueColourTerminalIsDrawnWholeAfterAResizeAndTheShell) {
    auto t = startBallorum(80, 25, "", "COLORTERM=truecolor");
    ASSERT_TRUE(t->started());
    openFirstAccount(*t);
    const auto whole = [](const std::string& screen) {
        const std::vector<std::string> rows = rowsOf(screen);
        return rows.size() > 3 && rows[0].find("System") != std::string::npos &&
               rows[3].find("ACCOUNT #") != std::string::npos;
    };
    t->resize(100, 40);
    EXPECT_TRUE(t->waitUntil(whole, 5s)) << t->screen();

    t->keys({"M-s"});
    t->keys({"d"});
    ASSERT_TRUE(t->waitFor("Type exit to return to BALLORUM.")) << t->screen();
    ASSERT_TRUE(t->waitForGone("SYSTEM INFO"));
    t->type("exit");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitUntil(whole, 5s)) << t->screen();
    // Two ticks of the clock later the row beneath it is still blank.
    const auto clockOf = [](const std::string& screen) {
        const std::vector<std::string> rows = rowsOf(screen);
        return rows.size() > 1 ? rows[1] : std::string();
    };
    for (int tick = 0; tick < 2; ++tick) {
        const std::string before = clockOf(t->screen());
        EXPECT_TRUE(t->waitUntil([&](const std::string& s) { return clockOf(s) != before; }, 3s));
    }
    const std::vector<std::string> rows = rowsOf(t->screen());
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[2].find_first_not_of(' '), std::string::npos) << t->screen();
    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
}

// The commonest terminal size: the log-in, the main screen and the tallest
// dialogs show whole between the menu bar and the status line.
TEST_F(BallorumInTmux, On80x24TheLogInTheMainScreenAndPlayerInfoShowWhole) {
    auto t = startBallorum(80, 24);
    ASSERT_TRUE(t->started());
    ASSERT_TRUE(t->waitFor("TALVOX Log In")) << t->screen();
    std::vector<std::string> rows = rowsOf(t->screen());
    ASSERT_EQ(rows.size(), 24u) << t->screen();
    EXPECT_NE(rows[11].find("TALVOX Log In"), std::string::npos) << t->screen();
    EXPECT_NE(rows[22].find("╚═══"), std::string::npos) << t->screen();
    EXPECT_EQ(rows[23].rfind(" Alt-X Exit", 0), 0u) << t->screen();

    openFirstAccount(*t);
    rows = rowsOf(t->screen());
    EXPECT_NE(rows[0].find("System"), std::string::npos);
    EXPECT_NE(rows[3].find("ACCOUNT #    0     Ann Able"), std::string::npos) << t->screen();
    EXPECT_NE(rows[22].find("░░░░"), std::string::npos) << t->screen();
    EXPECT_EQ(rows[23].rfind(" Alt-X Exit", 0), 0u) << t->screen();

    // Voters / Display: the list of players, then one player's card.
    t->keys({"M-v"});
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Player Data")) << t->screen();
    rows = rowsOf(t->screen());
    EXPECT_NE(rows[21].find("▀▀▀▀▀▀▀▀"), std::string::npos) << t->screen();
    EXPECT_NE(rows[22].find("╚═══"), std::string::npos) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Player Info")) << t->screen();
    rows = rowsOf(t->screen());
    EXPECT_NE(rows[3].find("Player Info"), std::string::npos) << t->screen();
    EXPECT_NE(rows[20].find("OK  ▄"), std::string::npos) << t->screen();
    EXPECT_NE(rows[22].find("╚═══"), std::string::npos) << t->screen();
    EXPECT_EQ(rows[23].rfind(" Alt-X Exit", 0), 0u) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("Player Info")) << t->screen();
    t->keys({"M-x"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
}

// One column short: the notice says what the program needs, what is typed
// meanwhile reaches nothing, and the log-in is as it was once there is room.
TEST_F(BallorumInTmux, On79x24TheNoticeShowsAndTypedKeysAreDiscarded) {
    auto t = startBallorum(79, 24);
    ASSERT_TRUE(t->started());
    ASSERT_TRUE(t->waitFor("Please enlarge the terminal to at least 80 columns and 24 rows."))
        << t->screen();
    EXPECT_TRUE(t->waitFor("Keys and clicks are discarded until then."));
    EXPECT_EQ(t->screen().find("TALVOX Log In"), std::string::npos) << t->screen();
    t->type("Bob");
    t->keys({"Enter"});
    t->keys({"Escape"});
    // Typed keys go nowhere: the notice stays and the program runs on.
    EXPECT_TRUE(t->waitFor("Keys and clicks are discarded until then."));
    EXPECT_EQ(exitStatus(), "");

    t->resize(80, 24);
    ASSERT_TRUE(t->waitFor("TALVOX Log In")) << t->screen();
    EXPECT_EQ(t->screen().find("Bob"), std::string::npos) << t->screen();
    EXPECT_EQ(t->screen().find("enlarge"), std::string::npos) << t->screen();
    // The name field is empty and still asks: a name now opens the first account.
    t->type("Ann Able");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Yours will be the first account")) << t->screen();
}

TEST_F(BallorumInTmux, AnAbandonedLogInEndsWithZero) {
    auto t = startBallorum();
    ASSERT_TRUE(t->started());
    ASSERT_TRUE(t->waitFor("TALVOX Log In")) << t->screen();
    t->keys({"Escape"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
    EXPECT_EQ(exitStatus(), "0");
}

// A second account made referee by the manager, seen with its marks, its
// password changed by its owner and used at the next log-in.
TEST_F(BallorumInTmux, AManagerMakesARefereeWhoChangesThePassword) {
    auto t = startBallorum();
    ASSERT_TRUE(t->started());
    openFirstAccount(*t);
    const auto logIn = [&](const std::string& name, const std::string& password) {
        t->keys({"M-s"});
        t->keys({"l"});
        ASSERT_TRUE(t->waitFor("Enter your full name:")) << t->screen();
        t->type(name);
        t->keys({"Enter"});
        ASSERT_TRUE(t->waitFor("Please enter your password:")) << t->screen();
        t->type(password);
        t->keys({"Enter"});
    };
    const auto menu = [&](const std::string& title, const std::string& letter,
                          const std::string& shows) {
        t->keys({title});
        t->keys({letter});
        ASSERT_TRUE(t->waitFor(shows)) << t->screen();
    };

    // New accounts get no referee privilege from now on.
    menu("M-s", "f", "System Configuration");
    t->keys({"Down", "Down", "Down", "Space", "Enter"});
    ASSERT_TRUE(t->waitForGone("System Configuration")) << t->screen();

    // Bob opens his account.
    menu("M-s", "l", "Enter your full name:");
    t->type("Bob Baker");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("This appears to be your first time.")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("Please enter a password:")) << t->screen();
    t->type("bobpw");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("RE-ENTER TO CONFIRM")) << t->screen();
    t->type("bobpw");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("ACCOUNT #    1     Bob Baker")) << t->screen();

    // The manager ticks Referee for him.
    logIn("Ann Able", "secret");
    ASSERT_TRUE(t->waitFor("ACCOUNT #    0     Ann Able")) << t->screen();
    menu("M-v", "e", "Edit Voters");
    ASSERT_TRUE(t->waitFor("Bob Baker                     XX")) << t->screen();
    t->keys({"Down", "Enter"});
    ASSERT_TRUE(t->waitFor("Edit Player Info")) << t->screen();
    EXPECT_TRUE(t->waitFor("[ ] Referee")) << t->screen();
    t->keys({"M-r"});
    ASSERT_TRUE(t->waitFor("[X] Referee")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("Edit Player Info")) << t->screen();

    menu("M-v", "d", "Player Data");
    t->keys({"Enter"}); // the list opens on Bob, chosen last
    ASSERT_TRUE(t->waitFor("Player Info")) << t->screen();
    EXPECT_TRUE(t->waitFor("ID#       : 1")) << t->screen();
    EXPECT_TRUE(t->waitFor("Password  : *****")) << t->screen();
    EXPECT_TRUE(t->waitFor("Privilege:  Referee")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("Player Info")) << t->screen();

    // Bob, logged in again, has his mark in the list and sets a password.
    logIn("bob", "bobpw");
    ASSERT_TRUE(t->waitFor("ACCOUNT #    1     Bob Baker")) << t->screen();
    menu("M-v", "d", "Player Data");
    EXPECT_TRUE(t->waitFor("Bob Baker                    XXX")) << t->screen();
    t->keys({"Escape"});
    ASSERT_TRUE(t->waitForGone("Player Data")) << t->screen();
    menu("M-s", "c", "Please enter a new password:");
    t->type("lilac");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("RE-ENTER TO CONFIRM")) << t->screen();
    t->type("lilac");
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitForGone("New Password")) << t->screen();

    logIn("bob", "LILAC");
    ASSERT_TRUE(t->waitFor("ACCOUNT #    1     Bob Baker")) << t->screen();
    ASSERT_TRUE(t->waitForGone("Please enter your password:")) << t->screen();
    // The old one no longer opens the account: the log-in ends the program.
    logIn("bob", "bobpw");
    ASSERT_TRUE(t->waitFor("Sorry, wrong password...")) << t->screen();
    t->keys({"Enter"});
    ASSERT_TRUE(t->waitFor("exit status 0")) << t->screen();
}

} // namespace
