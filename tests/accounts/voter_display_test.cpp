/*
 * Opens a voter's info dialog from the voter list and compares the screen with a drawn picture.
 * The accounts go on file first; logInAs then sets who is looking and rebuilds the voter list, and
 * chooseInList walks that list to queue the right keys, so it must come after logInAs. The queued
 * keys take effect when showVoter runs. What is shown depends on the viewer's privileges as well
 * as on the account viewed.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/voter_dialogs.h"
#include "tests/accounts/voter_dialog_fixture.h"

namespace {

using namespace store;

class VoterDisplayTest : public accounts_test::VoterDialogFixture {
  protected:
    VoterDisplayTest() {
        addAccount("Ann Able", "pw", allPrivileges);
        addAccount("Bob Baker", "tulip", 0x001F);
        // 0x0100 is bit 8, above the five privilege bits 0 to 4 that Bob's 0x001F fills, so Cy
        // should list Referee alone.
        addAccount("Cy Cole", "x", privReferee | 0x0100);
    }
    void showUntilInputEnds() {
        runUntilInputEnds([&] { showVoter(app, *ws); });
    }
};

struct ViewerCase {
    const char* what;
    std::int16_t viewer;
    // The word given to the session, not the one on file: viewer 2 is Cy, whose record has two
    // bits set, yet that case looks with 0.
    std::uint16_t privileges;
    const char* screen;
};

// Bob holds all five privileges: they stand on five rows from the row of
// "Privilege:". A program manager sees five asterisks for his password.
const ViewerCase viewerCases[] = {
    {"a user without privileges", 2, 0,
     R"(
╔═[■]══════════════ Player Info ═══════════════════╗
║                                                  ║
║   ID#       : 1                                  ║
║   Name      : Bob Baker                          ║
║                                                  ║
║   Privilege:  Program Manager                    ║
║               Accounts Manager                   ║
║               Referee                            ║
║               Create Categories                  ║
║               Create Issues                      ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                    OK  ▄                         ║
║                    ▀▀▀▀▀                         ║
╚══════════════════════════════════════════════════╝)"},
    {"a program manager", 0, allPrivileges,
     R"(
╔═[■]══════════════ Player Info ═══════════════════╗
║                                                  ║
║   ID#       : 1                                  ║
║   Name      : Bob Baker                          ║
║   Password  : *****                              ║
║                                                  ║
║   Privilege:  Program Manager                    ║
║               Accounts Manager                   ║
║               Referee                            ║
║               Create Categories                  ║
║               Create Issues                      ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                                                  ║
║                    OK  ▄                         ║
║                    ▀▀▀▀▀                         ║
╚══════════════════════════════════════════════════╝)"},
};

TEST_F(VoterDisplayTest, PlayerInfoRowByRow) {
    for (const ViewerCase& c : viewerCases) {
        SCOPED_TRACE(c.what);
        logInAs(c.viewer, c.privileges);
        chooseInList("Bob");
        showUntilInputEnds();
        // The whole dialog, 52 columns by 20 rows. The password row exists for the program manager
        // alone and pushes the privileges down by one row.
        EXPECT_SCREEN_AT(screen, TRect(14, 3, 66, 23), c.screen);
    }
}

TEST_F(VoterDisplayTest, OnlyTheSetBitsAreListedAndBitsAboveFourShowNothing) {
    logInAs(2, 0);
    chooseInList("Cy");
    showUntilInputEnds();
    // Five rows from the ID# row on. The last must be blank: a line for bit 8 would appear there,
    // right under Referee.
    EXPECT_SCREEN_AT(screen, TRect(14, 5, 66, 10), R"(
║   ID#       : 2                                  ║
║   Name      : Cy Cole                            ║
║                                                  ║
║   Privilege:  Referee                            ║
║                                                  ║)");
}

TEST_F(VoterDisplayTest, OkClosesAndEscInTheListShowsNothing) {
    logInAs(2, 0);
    const auto before = namesFile();
    chooseInList("Ann");
    screen.key(kbEnter);
    // The first run takes the list choice and then Enter for OK; the second gets Esc alone, so it
    // must return without opening the info dialog. Neither may change the names file.
    showVoter(app, *ws);
    screen.key(kbEsc);
    showVoter(app, *ws);
    EXPECT_EQ(screen.pending(), 0U);
    EXPECT_EQ(namesFile(), before);
}

} // namespace
