// The menu bar and the status line with its hints, in the running program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/commands.h"
#include "shell/hint_status_line.h"
#include "store/setup_file.h"
#include "tests/shell/shell_fixture.h"

namespace {

using shell_test::ShellFixture;

class MenuStatusTest : public ShellFixture {
  protected:
    // The hint after "Alt-X Exit" on the status line, without the blanks.
    std::string shownHint() const {
        std::string row = statusRow();
        const std::string item = "Alt-X Exit";
        const auto at = row.find(item);
        if (at == std::string::npos) return "<no Alt-X Exit item>";
        row = row.substr(at + item.size());
        const auto first = row.find_first_not_of(" \xe2\x94\x82");
        if (first == std::string::npos) return "";
        row = row.substr(first);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

TEST_F(MenuStatusTest, TitlesAndTheStatusLine) {
    start();
    runUntilInputEnds();
    EXPECT_EQ(screen.row(0),
              "  System        Issues          Voters       Help" + std::string(31, ' '));
    EXPECT_EQ(statusRow(), " Alt-X Exit" + std::string(69, ' '));
}

TEST_F(MenuStatusTest, MovingThroughSystemShowsItsHints) {
    const std::vector<const char*> hints{
        "Switch to another account",           "Change account password",
        "Only available to Program Manager",   "Switch between 25 and 50 line mode",
        "Shell to DOS and return to Ballorum", "Quit Ballorum - Have a nice day!",
    };
    for (std::size_t down = 0; down < hints.size(); ++down) {
        app.reset();
        start();
        screen.key(kbAltS);
        for (std::size_t i = 0; i < down; ++i)
            screen.key(kbDown);
        runUntilInputEnds();
        EXPECT_EQ(shownHint(), hints[down]) << down;
    }
}

TEST_F(MenuStatusTest, MovingThroughIssuesShowsItsHints) {
    const std::vector<const char*> hints{
        "Scan all issues",
        "Scan all issues on which you have voted",
        "Scan all issues now open for voting",
        "Scan all issues NOT now open for voting",
        "Scan all settled issues (while they last)",
        "Scan all issues you have authored",
        "Scan the history of changes to each issue",
        "Scan all elections for which you are the referee",
        "Create a new issue",
    };
    for (std::size_t down = 0; down < hints.size(); ++down) {
        app.reset();
        start();
        screen.key(kbAltI);
        for (std::size_t i = 0; i < down; ++i)
            screen.key(kbDown);
        runUntilInputEnds();
        EXPECT_EQ(shownHint(), hints[down]) << down;
    }
}

TEST_F(MenuStatusTest, EachMenuOpensByItsKeyWithItsFirstHint) {
    struct Case {
        std::vector<ushort> keys;
        const char* item;
        const char* hint;
    };
    const std::vector<Case> cases{
        {{kbF10, kbEnter}, "Login", "Switch to another account"},
        {{kbAltI}, "Current      F3", "Scan all issues"},
        {{kbAltV}, "Display", "Show a list of all the voters in the system"},
        {{kbAltH}, "File  F1", "Display the read.me file"},
        {{kbAltV, kbDown}, "Edit", "Only available to Account Managers"},
        {{kbAltI, kbUp}, "Create       F6", "Create a new issue"},
        {{kbAltI, kbUp, kbUp}, "Referee", "Scan all elections for which you are the referee"},
        {{kbAltH, kbDown}, "About", ""},
    };
    for (const Case& c : cases) {
        app.reset();
        start();
        for (ushort k : c.keys)
            screen.key(k);
        runUntilInputEnds();
        EXPECT_TRUE(shows(c.item)) << c.item << "\n" << screen.text();
        EXPECT_EQ(shownHint(), c.hint) << c.item;
    }
}

TEST_F(MenuStatusTest, F10OpensTheBarWithoutAHint) {
    start();
    screen.key(kbF10);
    runUntilInputEnds();
    EXPECT_EQ(shownHint(), "");
}

TEST_F(MenuStatusTest, WithoutPrivilegesTheManagersItemsAreGreyButKeepTheirHints) {
    start();
    ASSERT_EQ(store::updateSetup(paths().setupPath, 0,
                                 [](store::SetupRecord& r) { r.newAccountPrivileges = 0; }),
              store::Outcome::done);
    screen.key(kbAltS).text("l");
    typeNewAccount("Bob Brown");
    runUntilInputEnds();
    int creations = 0;
    app->commandTable().connect(cmIssueCreate, [&] { ++creations; });

    constexpr uchar grey = 0x78, greySelected = 0x28, normal = 0x70;
    screen.key(kbAltI).key(kbUp); // Create, the current item
    runUntilInputEnds();
    EXPECT_EQ(screen.attrAt(18, 11), greySelected);
    EXPECT_EQ(shownHint(), "Create a new issue");
    screen.key(kbEnter).key(kbEsc).key(kbEsc).key(kbF6);
    runUntilInputEnds();
    EXPECT_EQ(creations, 0);

    screen.key(kbAltV);
    runUntilInputEnds();
    EXPECT_EQ(screen.attrAt(34, 3), grey); // Edit
    screen.key(kbAltV).key(kbDown);
    runUntilInputEnds();
    EXPECT_EQ(screen.attrAt(34, 3), greySelected);
    EXPECT_EQ(shownHint(), "Only available to Account Managers");

    screen.key(kbAltS).key(kbDown).key(kbDown); // Configure
    runUntilInputEnds();
    EXPECT_EQ(screen.attrAt(4, 5), greySelected);
    EXPECT_EQ(screen.attrAt(4, 6), normal); // Video
    EXPECT_EQ(shownHint(), "Only available to Program Manager");
}

TEST(HintStatusLine, ContextsWithoutAHintAreEmpty) {
    THintStatusLine line(TRect(0, 24, 80, 25));
    for (ushort ctx : std::vector<ushort>{0, 1, 999, 1014, 1015, 1019, 1022, 65535})
        EXPECT_EQ(line.hint(ctx), "") << ctx;
    EXPECT_EQ(line.hint(1020), "Press ENTER for next issue");
}

} // namespace
