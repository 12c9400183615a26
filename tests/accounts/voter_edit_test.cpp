/*
 * Edits accounts through the voter list and the edit dialog, then reads the names file back to see
 * what was saved. A test logs in, which rebuilds the voter list, queues the keys that choose a row
 * and fill in the dialog, and only then runs editVoter. Results are checked as record fields, or
 * as raw bytes where the rest of the record or file must stay as it was. Runs that should end on a
 * message box stop when the input runs out, so the box can still be read from the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/voter_dialogs.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "tests/accounts/voter_dialog_fixture.h"

namespace {

using namespace store;

class VoterEditTest : public accounts_test::VoterDialogFixture {
  protected:
    VoterEditTest() {
        addAccount("Ann Able", "pw", allPrivileges);
        // Accounts are numbered in the order they are added, so Bob is 1. His word is 0xA5E5: bits
        // 0 and 2 are two of the boxes, and 0xA5E0 is a mixed pattern in bits 5 to 15, which have
        // no box and must survive a save.
        addAccount("Bob Baker", "tulip", 0xA5E0 | privCreateIssue | privReferee);
        addAccount("Cy Cole", "x", privAccountsManager);
    }
    void edit() { editVoter(app, *ws); }
    void editUntilInputEnds() {
        runUntilInputEnds([&] { editVoter(app, *ws); });
    }
};

// Screen cells of the dialog (its left top corner is at 14, 3).
constexpr int passwordFieldX = 14 + 18, passwordFieldY = 3 + 4;
// The column is that of the mark between the brackets, the row that of Create Bets. Other boxes
// lie below in the order shown: +2 is Referee, +3 Accounts Manager, +4 Program Manager.
constexpr int checkBoxX = 14 + 10, checkBoxY = 3 + 7;

TEST_F(VoterEditTest, ShowsTheAccountWithItsViewsInOrder) {
    logInAs(0, allPrivileges);
    chooseInList("Bob");
    editUntilInputEnds();
    // The password field opens empty although Bob has a password; saving it empty keeps the old
    // one.
    EXPECT_SCREEN_AT(screen, TRect(14, 3, 66, 23), R"(
╔═[■]════════════ Edit Player Info ════════════════╗
║                                                  ║
║    Name      :   Bob Baker                       ║
║                                                  ║
║    Password  :                                   ║
║                                                  ║
║    Privilege:                                    ║
║        [X] Create Bets                           ║
║        [ ] Create Categories                     ║
║        [X] Referee                               ║
║        [ ] Accounts Manager                      ║
║        [ ] Program Manager                       ║
║                                                  ║
║                                      Cancel  ▄   ║
║                                      ▀▀▀▀▀▀▀▀▀   ║
║                                                  ║
║                                                  ║
║                                      OK      ▄   ║
║                                      ▀▀▀▀▀▀▀▀▀   ║
╚══════════════════════════════════════════════════╝)");
}

// An accounts manager who is not a program manager sees the label without
// the field, and the program manager box with its state, grey.
TEST_F(VoterEditTest, AnAccountsManagerSeesNoPasswordFieldAndAGreyProgramManagerBox) {
    logInAs(0, allPrivileges);
    chooseInList("Ann");
    editUntilInputEnds();
    // The program manager's view supplies the colours of a live field and a live box, which the
    // second view is measured against.
    const uchar fieldColour = screen.attrAt(passwordFieldX + 2, passwordFieldY);
    const uchar boxColour = screen.attrAt(checkBoxX, checkBoxY + 3);

    logInAs(2, privAccountsManager);
    chooseInList("Ann");
    editUntilInputEnds();
    EXPECT_EQ(screen.region(14 + 4, 7, 14 + 44, 8), " Password  :");
    EXPECT_NE(screen.attrAt(passwordFieldX + 2, passwordFieldY), fieldColour);
    EXPECT_EQ(screen.region(checkBoxX - 2, checkBoxY + 4, checkBoxX + 20, checkBoxY + 5),
              " [X] Program Manager");
    EXPECT_EQ(screen.attrAt(checkBoxX, checkBoxY + 3), boxColour);
    EXPECT_NE(screen.attrAt(checkBoxX, checkBoxY + 4), boxColour);
}

TEST_F(VoterEditTest, OnlyAProgramManagerGivesOrTakesTheProgramManagerBox) {
    struct Case {
        const char* what;
        std::int16_t editor;
        std::uint16_t editorPrivileges;
        const char* account;
        std::int32_t n;
        std::uint16_t stored;
    };
    // Alt-A ticks Accounts Manager, which an accounts manager may change;
    // then Space on the program manager box, a click on it and Alt-P.
    const Case cases[] = {
        {"an accounts manager cannot take it", 2, privAccountsManager, "Ann", 0, 0xFFF7},
        {"an accounts manager cannot give it", 2, privAccountsManager, "Bob", 1, 0xA5ED},
        {"a program manager can", 0, allPrivileges, "Bob", 1, 0xA5FD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logInAs(c.editor, c.editorPrivileges);
        chooseInList(c.account);
        // A live program manager box is toggled three times here, an odd number, so it ends up
        // changed: Bob goes from 0xA5E5 to 0xA5ED with Accounts Manager (bit 3) and to 0xA5FD with
        // Program Manager (bit 4). For an accounts manager those three do nothing, and Ann's
        // 0xFFFF loses bit 3 alone, giving 0xFFF7.
        screen.key(kbAltA).key(kbDown).key(kbSpace).click(checkBoxX + 2, checkBoxY + 4);
        screen.key(kbAltP).key(kbAltO);
        edit();
        EXPECT_EQ(screen.pending(), 0U);
        EXPECT_EQ(stored(c.n).privileges, c.stored);
        // Each case starts over from the word it began with.
        ASSERT_EQ(
            ws->names.updateAccount(
                c.n, [&](AccountRecord& r) { r.privileges = c.n == 0 ? allPrivileges : 0xA5E5; }),
            Outcome::done);
    }
}

TEST_F(VoterEditTest, UncheckingEveryBoxKeepsBits5To15AndTheRestOfTheRecord) {
    logInAs(0, allPrivileges);
    const std::string before = storedBytes(1);
    chooseInList("Bob");
    for (ushort k : {kbAltB, kbAltR})
        screen.key(k);
    screen.key(kbAltO);
    edit();
    std::string expected = before;
    // The privilege word lies at bytes 40 and 41, low byte first: 0xA5E5 without bits 0 and 2 is
    // 0xA5E0.
    expected[40] = '\xE0';
    expected[41] = '\xA5';
    EXPECT_EQ(storedBytes(1), expected);
}

TEST_F(VoterEditTest, ANameOf24CharactersIsStoredWholeAndByte25KeepsItsValue) {
    logInAs(0, allPrivileges);
    // A mark in the name's last byte, past the longest name and its ending zero, shows whether a
    // save touches it.
    ASSERT_EQ(ws->names.updateAccount(1, [](AccountRecord& r) { r.name[25] = 'Q'; }),
              Outcome::done);
    const std::string before = storedBytes(1);
    chooseInList("Bob");
    screen.text("Roberta Bartholomew-Baker and more").key(kbEnter); // 34 typed, 24 kept
    edit();
    std::string expected = before;
    // 24 characters, the zero at byte 24 and the mark at 25 replace exactly 26 bytes, so the later
    // bytes keep their places.
    expected.replace(0, 26, std::string("Roberta Bartholomew-Bake") + '\0' + 'Q');
    EXPECT_EQ(storedBytes(1), expected);
}

TEST_F(VoterEditTest, ClearingTheNameShutsTheAccountOut) {
    logInAs(0, allPrivileges);
    chooseInList("Bob");
    screen.key(kbDel).key(kbEnter); // the whole name is selected
    edit();
    EXPECT_EQ(stored(1).nameText(), "");
    logInFiles(*ws);
    // Account 1 keeps its number with an empty line, while the voter list, which leaves it out,
    // holds just Ann and Cy.
    EXPECT_EQ(ws->accountLine(1), "");
    EXPECT_EQ(ws->voterList.getCount(), 2);
}

TEST_F(VoterEditTest, CancelWritesNothing) {
    logInAs(0, allPrivileges);
    const auto before = namesFile();
    // Alt-R has moved the focus to the boxes; from there one Tab reaches Cancel and Enter presses
    // it.
    const std::vector<ushort> closings[] = {{kbEsc}, {kbTab, kbEnter}};
    for (const auto& closing : closings) {
        chooseInList("Bob");
        screen.text("Someone Else").key(kbTab).text("secret").key(kbAltR);
        for (ushort k : closing)
            screen.key(k);
        edit();
        EXPECT_EQ(screen.pending(), 0U);
        EXPECT_EQ(namesFile(), before);
    }
}

TEST_F(VoterEditTest, AProgramManagerSetsAPasswordThatLogsIn) {
    logInAs(0, allPrivileges);
    chooseInList("Bob");
    screen.key(kbTab).text("Lilac").key(kbEnter);
    edit();
    const AccountRecord bob = stored(1);
    EXPECT_EQ(bob.passwordLength, 5);
    EXPECT_TRUE(isHashed(bob));
    EXPECT_EQ(bob.nameText(), "Bob Baker");
    EXPECT_EQ(bob.privileges, 0xA5E5);
    const auto file = namesFile();
    EXPECT_EQ(std::string(file.begin(), file.end()).find("Lilac"), std::string::npos);

    // Logs in with other letter case than the stored name and the new password, and with just the
    // beginning of the name.
    screen.text("bob").key(kbEnter).text("LILAC").key(kbEnter);
    EXPECT_EQ(exitCodeOf([&] { logIn(app, *ws); }), -1);
    EXPECT_EQ(ws->currentUser.accountNumber, 1);
}

// The password bytes: its length, hash and salt.
std::string passwordBytes(const std::string& record) {
    // Bytes 26 to 39 and 42 to 49. The two bytes left out are the privilege word, which a save may
    // change.
    return record.substr(26, 14) + record.substr(42, 8);
}

TEST_F(VoterEditTest, WithoutANewPasswordThePasswordStays) {
    const std::pair<std::int16_t, std::uint16_t> editors[] = {{0, allPrivileges},
                                                              {2, privAccountsManager}};
    // The program manager leaves the password field empty; the accounts manager has no such field.
    // The first new name still begins with "Bob", so the second pass finds the row again.
    for (const auto& [editor, privileges] : editors) {
        SCOPED_TRACE(editor);
        logInAs(editor, privileges);
        const std::string before = storedBytes(1);
        chooseInList("Bob");
        screen.text(editor == 0 ? "Bobby Baker" : "Rob Baker").key(kbEnter);
        edit();
        EXPECT_EQ(stored(1).nameText(), editor == 0 ? "Bobby Baker" : "Rob Baker");
        EXPECT_EQ(passwordBytes(storedBytes(1)), passwordBytes(before));
        EXPECT_TRUE(opens(1, "tulip"));
    }
}

TEST_F(VoterEditTest, ANameAnotherAccountHoldsIsRefusedAndTheInputKept) {
    logInAs(0, allPrivileges);
    const auto before = namesFile();
    chooseInList("Cy");
    screen.text("ann ABLE").key(kbAltR).key(kbEnter);
    editUntilInputEnds();
    EXPECT_TRUE(shows("Another account holds this name.")) << screen.text();
    chooseInList("Cy");
    // The extra Enter closes the message box, and the dialog comes back with the refused name and
    // the ticked box still in it.
    screen.text("ann ABLE").key(kbAltR).key(kbEnter).key(kbEnter);
    editUntilInputEnds();
    EXPECT_EQ(screen.region(14 + 18, 5, 14 + 44, 6), " ann ABLE");
    EXPECT_EQ(screen.region(checkBoxX - 2, checkBoxY + 2, checkBoxX + 20, checkBoxY + 3),
              " [X] Referee");
    EXPECT_EQ(namesFile(), before);

    // Offered again as the user left it: another name saves the box too.
    chooseInList("Cy");
    screen.text("ann ABLE").key(kbAltR).key(kbEnter).key(kbEnter);
    // The focus is back on the boxes, so two Shift-Tabs pass the password field and reach the
    // name.
    screen.key(kbShiftTab).key(kbShiftTab).text("Nan Able").key(kbEnter);
    edit();
    EXPECT_EQ(stored(2).nameText(), "Nan Able");
    EXPECT_EQ(stored(2).privileges, privAccountsManager | privReferee);
}

TEST_F(VoterEditTest, ANameThatBeginsAnotherOrThatAnotherBeginsIsRefused) {
    addAccount("", "gone", 0); // shut out: its empty name begins every name, and blocks none
    logInAs(0, allPrivileges);
    const char* prefix = "Another account's name begins with"; // the box's first line
    struct Case {
        const char* name;
        const char* refusal; // none: saved
    };
    // A log-in accepts the beginning of a name, so no name may begin another, whichever is longer
    // and whatever the letter case. "Bob Bakes" differs from "Bob Baker" in its last letter, so
    // neither begins the other and it is saved. It comes last because it renames Cy, the account
    // these cases edit.
    for (const Case& c :
         {Case{"bob", prefix}, Case{"Bob Baker Jr", prefix},
          Case{"ANN ABLE", "Another account holds this name."}, Case{"Bob Bakes", nullptr}}) {
        SCOPED_TRACE(c.name);
        const auto before = namesFile();
        chooseInList("Cy");
        screen.text(c.name).key(kbEnter);
        if (c.refusal == nullptr) {
            edit();
            EXPECT_EQ(stored(2).nameText(), c.name);
            continue;
        }
        editUntilInputEnds();
        EXPECT_TRUE(shows(c.refusal)) << screen.text();
        EXPECT_EQ(namesFile(), before);
    }
}

TEST_F(VoterEditTest, KeepingTheNameIsNoClashEvenWhereTheFileHoldsItTwice) {
    addAccount("Bob Baker", "twin", 0); // older files may hold a name twice
    logInAs(0, allPrivileges);
    chooseInList("Bob");             // account 3: its blank marks sort first
    screen.key(kbAltC).key(kbEnter); // Create Categories
    edit();
    EXPECT_EQ(screen.pending(), 0U);
    // Account 3 started with no privileges, so this exact word shows that the twin was saved and
    // not account 1.
    EXPECT_EQ(stored(3).privileges, privCreateCategory);
}

TEST_F(VoterEditTest, ASaveThatFindsTheRecordBusyTellsAndKeepsTheRecord) {
    logInAs(0, allPrivileges);
    const auto before = namesFile();
    const auto other =
        platform::SharedFile::open(ws->paths.namesPath, platform::OpenMode::existing);
    // Taken through a separate handle and over Bob's record alone. Both objects live to the end of
    // the test, so the two runs below meet the same lock.
    const auto recordLock =
        platform::RangeLock::attempt(other, accountOffset(1), accountRecordSize);
    ASSERT_TRUE(recordLock.held());
    chooseInList("Bob");
    screen.text("Robert").key(kbEnter);
    editUntilInputEnds();
    EXPECT_TRUE(shows("The names file is busy. Nothing was")) << screen.text();
    chooseInList("Bob");
    screen.text("Robert").key(kbEnter).key(kbEnter);
    // The second Enter closes the box and ends the edit: unlike a refused name, a busy record does
    // not bring the dialog back.
    edit();
    EXPECT_EQ(screen.pending(), 0U);
    EXPECT_EQ(namesFile(), before);
}

} // namespace
