/*
 * Plays whole log-ins on an in-memory screen with the keys queued beforehand, then compares the
 * screen, the exit code, the workstation's state and the bytes of the data files. Many tests run
 * twice: first the keys stop while a box is open, so that it can be compared, then the same keys
 * are typed again with the one that closes it, so that the exit code can be read. The code is -1
 * for a log-in that went through, 0 for one refused or given up, and 254 when the elect file
 * cannot be created. Files are prepared and read back through the store's own functions.
 */
#include "accounts/login.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "accounts/login_stages.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "program/commands.h"
#include "store/elect_file.h"
#include "store/privileges.h"
#include "store/scramble.h"
#include "store/voter_line.h"
#include "tests/store/account_test_support.h"
#include "tests/support/ui_fixture.h"
#include "tv/keys.h"

namespace {

using test_support::WorkstationFixture;

// Adds the two ways of running a log-in on the fixture's own application and workstation. Both act
// on the same ws, so a second run in a test meets what the first left behind in memory and on
// disk.
class LoginTest : public WorkstationFixture {
  protected:
    // Where the log-in's dialogs stand on the 80 by 25 screen.
    inline static const TRect questionBox{16, 11, 62, 23};
    // The right and bottom edges are not part of the box: 58 - 20 gives 38 columns and 23 - 11
    // gives 12 rows, the size of the drawings below.
    inline static const TRect passwordBox{20, 11, 58, 23};

    // For scripts that carry the log-in to its end. A script that stops short belongs in
    // logInUntilInputEnds.
    int logInExitCode() {
        return exitCodeOf([&] { logIn(app, *ws); });
    }
    // For scripts that stop inside a dialog: the box is still on the screen afterwards and can be
    // compared.
    void logInUntilInputEnds() {
        runUntilInputEnds([&] { logIn(app, *ws); });
    }
};

// The first run types the name alone and stops at the question, so it opens no account; the second
// run therefore still meets an empty directory and gets number 0.
TEST_F(LoginTest, FirstAccountOfAnEmptyDirectoryIsTheProgramManager) {
    screen.text("Joan Smith").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, questionBox, R"(
╔═[■]════════════ Joan Smith ════════════════╗
║                                            ║
║  Yours will be the first account           ║
║  and you will be the program manager.      ║
║  Shall we open an account in your name?    ║
║                                            ║
║                                            ║
║             Yes  ▄          No   ▄         ║
║            ▀▀▀▀▀▀▀         ▀▀▀▀▀▀▀         ║
║                                            ║
║                                            ║
╚════════════════════════════════════════════╝
)");

    // Turned off beforehand, so that finding them enabled below proves the log-in enabled them.
    app.disableCommand(cmVoterEdit);
    app.disableCommand(cmConfigure);
    app.disableCommand(cmIssueCreate);
    typeNewAccount("Joan Smith", "tulip", "tulip");
    EXPECT_EQ(logInExitCode(), -1);

    const auto accounts = storedAccounts();
    ASSERT_EQ(accounts.size(), 1U);
    EXPECT_EQ(accounts[0].nameText(), "Joan Smith");
    EXPECT_EQ(accounts[0].privileges, store::allPrivileges);
    EXPECT_TRUE(store::passwordMatches(accounts[0], "tulip", test_support::cheapCost));
    // 0xFFE7 has the bits 0x0018 clear. Once the first account has its privileges, the offer to
    // later newcomers must lose these two bits, in the file and in the workstation's copy alike;
    // otherwise the next newcomer would be a manager too.
    EXPECT_EQ(store::loadSetup(ws->paths.setupPath, true).newAccountPrivileges, 0xFFE7);
    EXPECT_EQ(ws->setup.newAccountPrivileges, 0xFFE7);

    EXPECT_EQ(ws->currentUser.accountNumber, 0);
    EXPECT_EQ(ws->currentUser.name, "Joan Smith");
    EXPECT_EQ(ws->currentUser.privileges, store::allPrivileges);
    EXPECT_TRUE(app.commandEnabled(cmVoterEdit));
    EXPECT_TRUE(app.commandEnabled(cmConfigure));
    EXPECT_TRUE(app.commandEnabled(cmIssueCreate));

    EXPECT_EQ(ws->voterCountText, "1");
    EXPECT_EQ(ws->categoryCountText, "0");
    EXPECT_EQ(ws->issueCountText, "0");
    // The line in memory must be the one formatted from the stored record, so the list and the
    // file cannot tell different stories.
    EXPECT_EQ(ws->accountLine(0), store::formatVoterLine(0, accounts[0]));
    EXPECT_EQ(ws->voterList.getCount(), 1);
    // A log-in that went through leaves both files open for the work that follows.
    EXPECT_TRUE(ws->elect.isOpen());
    EXPECT_TRUE(ws->categories.isOpen());
}

// The first account is the program manager whatever the setup file offers.
TEST_F(LoginTest, TheFirstAccountGetsEveryPrivilegeEvenWhenTheSetupOffersFewer) {
    // The setup offers a single privilege, so taking the offer as it stands would leave the first
    // account without the two manager commands checked below.
    setSetup(store::privCreateIssue, 0);
    typeNewAccount("Joan Smith");
    EXPECT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->currentUser.accountNumber, 0);
    EXPECT_EQ(ws->currentUser.privileges, store::allPrivileges);
    EXPECT_TRUE(app.commandEnabled(cmVoterEdit));
    EXPECT_TRUE(app.commandEnabled(cmConfigure));
}

// Each privileged command follows its own bit and no other.
TEST_F(LoginTest, EachPrivilegedCommandFollowsItsOwnBitAlone) {
    // Takes number 0, which has every privilege whatever its record says. Without this account
    // "Accounts Only" would be number 0 and all three commands would be enabled for it.
    addAccount("Joan Smith", "pw", store::allPrivileges);
    // The last case has every bit except the three that matter, to show that none of the others
    // enables one of these commands.
    const struct {
        const char* name;
        std::uint16_t privileges;
        bool voterEdit, configure, issueCreate;
    } cases[] = {
        {"Accounts Only", store::privAccountsManager, true, false, false},
        {"Program Only", store::privProgramManager, false, true, false},
        {"Issues Only", store::privCreateIssue, false, false, true},
        {"Everything Else",
         static_cast<std::uint16_t>(
             ~(store::privAccountsManager | store::privProgramManager | store::privCreateIssue)),
         false, false, false},
    };
    for (const auto& c : cases)
        addAccount(c.name, "pw", c.privileges);
    // All log-ins use the same application, so each must also turn off what the one before turned
    // on: cmVoterEdit is enabled after "Accounts Only" and has to be disabled again after "Program
    // Only".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typeLogIn(c.name);
        EXPECT_EQ(logInExitCode(), -1);
        EXPECT_EQ(app.commandEnabled(cmVoterEdit), c.voterEdit);
        EXPECT_EQ(app.commandEnabled(cmConfigure), c.configure);
        EXPECT_EQ(app.commandEnabled(cmIssueCreate), c.issueCreate);
    }
}

TEST_F(LoginTest, LaterNewcomerGetsNoManagerBits) {
    addAccount("Joan Smith", "tulip", store::allPrivileges);
    // The state a first account leaves behind: the offer without the manager bits, and new
    // accounts allowed.
    setSetup(0xFFE7, 0);
    screen.text("Bill").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, questionBox, R"(
╔═[■]═══════════════ Bill ═══════════════════╗
║                                            ║
║  This appears to be your first time.       ║
║                                            ║
║  Shall we open an account in your name?    ║
║                                            ║
║                                            ║
║             Yes  ▄          No   ▄         ║
║            ▀▀▀▀▀▀▀         ▀▀▀▀▀▀▀         ║
║                                            ║
║                                            ║
╚════════════════════════════════════════════╝
)");
    // The wording for the first account must not appear once an account exists.
    EXPECT_FALSE(shows("Yours will be the first account"));

    typeNewAccount("Bill", "rose", "rose");
    EXPECT_EQ(logInExitCode(), -1);
    const auto accounts = storedAccounts();
    ASSERT_EQ(accounts.size(), 2U);
    EXPECT_EQ(accounts[1].nameText(), "Bill");
    // The newcomer's record takes the setup's offer unchanged. With 0xFFE7 that leaves account
    // editing and configuration disabled but the creation of issues enabled, as checked below.
    EXPECT_EQ(accounts[1].privileges, 0xFFE7);
    EXPECT_EQ(ws->currentUser.accountNumber, 1);
    EXPECT_EQ(ws->currentUser.privileges, 0xFFE7);
    EXPECT_FALSE(app.commandEnabled(cmVoterEdit));
    EXPECT_FALSE(app.commandEnabled(cmConfigure));
    EXPECT_TRUE(app.commandEnabled(cmIssueCreate));
    EXPECT_EQ(ws->voterCountText, "2");
    EXPECT_EQ(ws->voterList.getCount(), 2);
}

// The accounts are numbered in the order added: Boss 0, Joan Smith 1, Bill 2, John Doe 3. Both 1
// and 3 begin with "jo" when case is ignored, and the lower number wins.
TEST_F(LoginTest, TypedTextFindsTheFirstNameThatBeginsWithItInAnyCase) {
    addAccount("Boss", "root", store::allPrivileges);
    addAccount("Joan Smith", "tulip", store::privCreateIssue);
    addAccount("Bill", "rose", 0);
    addAccount("John Doe", "daisy", 0);
    screen.text("jo").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, passwordBox, R"(
╔═[■]════════ Joan Smith ════════════╗
║                                    ║
║                                    ║
║    Please enter your password:     ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║              OK  ▄                 ║
║              ▀▀▀▀▀                 ║
╚════════════════════════════════════╝
)");
    // The manager heading belongs to account 0, and this is account 1.
    EXPECT_FALSE(shows("*** MANAGER ***"));

    typeLogIn("jo", "tulip");
    EXPECT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->currentUser.accountNumber, 1);
    // The current user carries the full stored name, not the two letters typed.
    EXPECT_EQ(ws->currentUser.name, "Joan Smith");
    EXPECT_EQ(ws->currentUser.privileges, store::privCreateIssue);
    EXPECT_FALSE(app.commandEnabled(cmVoterEdit));
    EXPECT_FALSE(app.commandEnabled(cmConfigure));
    EXPECT_TRUE(app.commandEnabled(cmIssueCreate));
    EXPECT_EQ(ws->voterCountText, "4");
    EXPECT_EQ(storedAccounts().size(), 4U); // no account opened
}

// The record is stored with no privileges at all, so both the heading in the box and the
// privileges after the log-in can come only from the account's number.
TEST_F(LoginTest, AccountZeroIsAlwaysTheManager) {
    addAccount("Boss", "root", 0);
    screen.text("Boss").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, passwordBox, R"(
╔═[■]═══════════ Boss ═══════════════╗
║           *** MANAGER ***          ║
║                                    ║
║    Please enter your password:     ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║              OK  ▄                 ║
║              ▀▀▀▀▀                 ║
╚════════════════════════════════════╝
)");

    typeLogIn("Boss", "root");
    EXPECT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->currentUser.privileges, store::allPrivileges);
    EXPECT_TRUE(app.commandEnabled(cmVoterEdit));
    EXPECT_TRUE(app.commandEnabled(cmConfigure));
}

// Another workstation changing the elect file through the whole wait: the
// log-in is refused with the busy message, and the program ends with 0.
TEST_F(LoginTest, AnElectFileBusyThroughTheWaitRefusesTheLogIn) {
    addAccount("Boss", "root", 0);
    store::ElectFile other;
    ASSERT_TRUE(other.openElectFile(ws->paths.electsPath).status == store::Outcome::done);
    // Held to the end of the test, so both runs below meet the busy file. Declared after the file
    // it locks, so it is released before that file object goes.
    store::ElectLock held(other);
    typeLogIn("Boss", "root");
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, TRect(20, 8, 60, 17), R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  Another workstation is changing the ║
║     elect file. Please try again.    ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝)");
    // The same log-in again, now with an Enter that closes the box, so the run reaches its exit
    // code.
    typeLogIn("Boss", "root");
    screen.key(kbEnter);
    EXPECT_EQ(logInExitCode(), 0);
}

TEST_F(LoginTest, PasswordsIgnoreCaseAndWhatFollowsButNotWhatIsMissing) {
    struct Case {
        const char* typed;
        bool opens;
    };
    // The stored password is "abc". "abcdef" opens because it starts with all of it, "ab" fails
    // because a letter is missing, and "abd" fails at the third letter.
    const Case cases[] = {{"abc", true},    {"ABC", true}, {"aBc", true},
                          {"abcdef", true}, {"ab", false}, {"abd", false}};
    // Boss takes number 0, so Ann is an ordinary account with number 1.
    addAccount("Boss", "root", store::allPrivileges);
    addAccount("Ann", "abc", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeLogIn("Ann", c.typed);
        // A password that opens shows no box, so one run is enough; the others need the two runs
        // below.
        if (c.opens) {
            EXPECT_EQ(logInExitCode(), -1);
            EXPECT_EQ(ws->currentUser.accountNumber, 1);
            continue;
        }
        logInUntilInputEnds();
        EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║       Sorry, wrong password...       ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
        typeLogIn("Ann", c.typed);
        screen.key(kbEnter);
        EXPECT_EQ(logInExitCode(), 0);
    }
}

// The confirmation is stricter than a log-in: "tulips" after "tulip" is refused although the extra
// letter would be ignored at the password prompt, and "Tulip" is refused for its case alone.
TEST_F(LoginTest, ConfirmationThatDiffersOpensNoAccount) {
    typeNewAccount("Joan Smith", "tulip", "tulips");
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║        Password not confirmed.       ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    typeNewAccount("Joan Smith", "tulip", "Tulip");
    screen.key(kbEnter);
    EXPECT_EQ(logInExitCode(), 0);
    // With no account stored, the offer must still be every privilege. Had the failed attempt
    // already taken the manager bits out, the next newcomer would be the first account and the
    // setup would be wrong about it.
    EXPECT_TRUE(storedAccounts().empty());
    EXPECT_EQ(store::loadSetup(ws->paths.setupPath, false).newAccountPrivileges,
              store::allPrivileges);
}

TEST_F(LoginTest, ConfirmationRunShowsItsHeading) {
    // The second Enter answers Yes to the question and the third sends the first password, so the
    // script stops in the dialog that asks for it again.
    screen.text("Joan Smith").key(kbEnter).key(kbEnter).text("tulip").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, passwordBox, R"(
╔═[■]═══════ New Account ════════════╗
║      RE-ENTER TO CONFIRM           ║
║                                    ║
║    Please enter a password:        ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║                                    ║
║              OK  ▄                 ║
║              ▀▀▀▀▀                 ║
╚════════════════════════════════════╝
)");
}

// All cases run on the same files, so an account written by any of them would also show in the
// count of those after it.
TEST_F(LoginTest, EveryAbandonedStepEndsTheProgramAndWritesNothing) {
    struct Case {
        const char* what;
        std::vector<ushort> keys;
    };
    // Going through unsigned char keeps a character above 127 from becoming a negative number and
    // then a wrong key code.
    auto keysOf = [](const std::string& text) {
        std::vector<ushort> keys;
        for (char c : text)
            keys.push_back(static_cast<ushort>(static_cast<unsigned char>(c)));
        return keys;
    };
    // The first list is taken by value and extended, so the caller's keys stay as they are.
    auto concat = [](std::vector<ushort> a, const std::vector<ushort>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With Boss present, "Zed" leads to the question for newcomers and "Boss" leads to the
    // password prompt, so the cases can reach both paths.
    addAccount("Boss", "root", store::allPrivileges);
    setSetup(0xFFE7, 0);
    // Each case goes some way along the dialogs and gives up there. For "empty password" the first
    // Enter sends the name, the second answers Yes and the third sends nothing as the password.
    const Case cases[] = {
        {"name canceled", {kbEsc}},
        {"empty name", {kbEnter}},
        {"no account wanted", concat(keysOf("Zed"), {kbEnter, kbEsc})},
        {"No button", concat(keysOf("Zed"), {kbEnter, kbAltN})},
        {"password canceled", concat(keysOf("Zed"), {kbEnter, kbEnter, kbEsc})},
        {"empty password", concat(keysOf("Zed"), {kbEnter, kbEnter, kbEnter})},
        {"password prompt canceled", concat(keysOf("Boss"), {kbEnter, kbEsc})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ushort k : c.keys)
            screen.key(k);
        EXPECT_EQ(logInExitCode(), 0);
        // No key left over means the program did not end before the step the case is about; a
        // leftover key would also spill into the next case.
        EXPECT_EQ(screen.pending(), 0U);
        EXPECT_EQ(storedAccounts().size(), 1U);
        EXPECT_EQ(store::loadSetup(ws->paths.setupPath, true).newAccountPrivileges, 0xFFE7);
    }
}

TEST_F(LoginTest, DisallowedNewAccountsNameTheFirstAccount) {
    addAccount("Joan Smith", "tulip", store::allPrivileges);
    // The 1 disallows new accounts, so the newcomer is told whom to ask instead of being offered
    // an account.
    setSetup(0xFFE7, 1);
    screen.text("Zed").key(kbEnter);
    logInUntilInputEnds();
    // The first account's marks and number do not fit on the row.
    EXPECT_SCREEN_AT(screen, questionBox, R"(
╔═[■]═══════════════ Zed ════════════════════╗
║                                            ║
║                                            ║
║  There is no account under this name.      ║
║                                            ║
║  Please notify Joan Smith                  ║
║  to open an account.                       ║
║                                            ║
║            OK  ▄                           ║
║            ▀▀▀▀▀                           ║
║                                            ║
╚════════════════════════════════════════════╝
)");
    // The first Enter sends the name and the second closes the notice, which ends the program with
    // 0.
    screen.text("Zed").key(kbEnter).key(kbEnter);
    EXPECT_EQ(logInExitCode(), 0);
    EXPECT_EQ(storedAccounts().size(), 1U);
}

// Disallowing holds even in an empty directory: the newcomer does not become the first account,
// and the place for the name in the notice stays blank.
TEST_F(LoginTest, DisallowedNewAccountsWithNoAccountNameNobody) {
    setSetup(store::allPrivileges, 1);
    screen.text("Zed").key(kbEnter);
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, questionBox, R"(
╔═[■]═══════════════ Zed ════════════════════╗
║                                            ║
║                                            ║
║  There is no account under this name.      ║
║                                            ║
║  Please notify                             ║
║  to open an account.                       ║
║                                            ║
║            OK  ▄                           ║
║            ▀▀▀▀▀                           ║
║                                            ║
╚════════════════════════════════════════════╝
)");
    screen.text("Zed").key(kbEnter).key(kbEnter);
    EXPECT_EQ(logInExitCode(), 0);
    EXPECT_TRUE(storedAccounts().empty());
}

// Exact, whatever the random salt and hash hold: the names file is the
// count and the scrambled record and nothing else, the record's password
// field is the hash (not the text in either case), and no other file holds
// the text at all.
TEST_F(LoginTest, NoPasswordTextReachesAnyDataFile) {
    typeNewAccount("Joan Smith", "Zebra123", "Zebra123");
    EXPECT_EQ(logInExitCode(), -1);
    const auto accounts = storedAccounts();
    ASSERT_EQ(accounts.size(), 1U);
    // storedAccounts gives the record in plain form while the file holds it scrambled, so a copy
    // is scrambled again before the bytes are compared.
    store::AccountRecord scrambled = accounts[0];
    store::scrambleRecord(platform::bytesOf(scrambled));
    const std::string names = test_support::readText(ws->paths.namesPath);
    // The length 2 is needed because the text contains a zero byte; without it the string would
    // end after the first byte. The two bytes are the count 1, low byte first.
    EXPECT_EQ(names, std::string("\x01\x00", 2) +
                         std::string(reinterpret_cast<const char*>(&scrambled), sizeof scrambled));
    EXPECT_TRUE(store::isHashed(accounts[0]));
    // The field has 13 bytes and no end mark to rely on, so it is taken by length and the plain
    // texts are filled up with zeros to the same length.
    const std::string field(reinterpret_cast<const char*>(accounts[0].password), 13);
    for (std::string plain : {"Zebra123", "ZEBRA123"}) {
        plain.resize(13, '\0');
        EXPECT_NE(field, plain);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // The names file has just been compared byte for byte, so a search would add nothing, and
        // chance bytes in its hash cannot disturb the test.
        if (entry.path() == ws->paths.namesPath) continue;
        const std::string bytes = test_support::readText(entry.path());
        for (const char* secret : {"Zebra123", "ZEBRA123", "zebra"})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
}

// A setup file lost (or left empty by a kill) while accounts exist: the
// newcomer is no manager, and the file made afresh keeps it so.
TEST_F(LoginTest, ALostSetupFileMakesNoNewcomerAManager) {
    addAccount("Boss", "root", store::allPrivileges);
    // The second pass starts with the account the first one opened, so it needs another name
    // ("Zed" would now be found) and ends with 3 accounts instead of 2.
    for (bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "empty" : "missing");
        std::filesystem::remove(ws->paths.setupPath);
        if (emptied) test_support::writeBytes(ws->paths.setupPath, {});
        typeNewAccount(emptied ? "Yan" : "Zed", "rose", "rose");
        EXPECT_EQ(logInExitCode(), -1);
        const auto accounts = storedAccounts();
        ASSERT_EQ(accounts.size(), emptied ? 3U : 2U);
        // The accounts already present decide, not the missing setup: the newcomer gets the
        // reduced offer, and the file then states that same offer for the next one.
        EXPECT_EQ(accounts.back().privileges, 0xFFE7);
        EXPECT_EQ(ws->currentUser.privileges, 0xFFE7);
        EXPECT_EQ(store::loadSetup(ws->paths.setupPath, true).newAccountPrivileges, 0xFFE7);
    }
}

TEST_F(LoginTest, BusyNamesFileOpensNoAccount) {
    addAccount("Boss", "root", store::allPrivileges);
    setSetup(0xFFE7, 0);
    const auto other =
        platform::SharedFile::open(ws->paths.namesPath, platform::OpenMode::existing);
    // Covers the two bytes of the count at the start of the file. It is held to the end of the
    // test, so both attempts are refused.
    const auto countLock = platform::RangeLock::attempt(other, 0, 2);
    ASSERT_TRUE(countLock.held());
    typeNewAccount("Zed", "rose", "rose");
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  The names file is busy. No account  ║
║    was created; please try again.    ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    typeNewAccount("Zed", "rose", "rose");
    screen.key(kbEnter);
    EXPECT_EQ(logInExitCode(), 0);
    // Boss alone is stored: two refused attempts have added nothing.
    EXPECT_EQ(storedAccounts().size(), 1U);
}

// A refused creation says why and leaves both files as they were: the setup
// file keeps the manager bits for the account that will be created.
TEST_F(LoginTest, RefusedCreationChangesNeitherFile) {
    // In each case one thing stands in the way: a lock on the count, a lock on the setup file, or
    // a count with no room above it. The count 32767 is the largest a 16-bit signed number can
    // hold, so one more account could not be counted.
    struct Case {
        const char* what;
        std::int16_t storedCount;
        bool holdNamesCount, holdSetup;
        const char* box;
    };
    const Case cases[] = {
        {"names file busy", 0, true, false, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  The names file is busy. No account  ║
║    was created; please try again.    ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)"},
        {"setup file busy", 0, false, true, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  The setup file is busy. No account  ║
║    was created; please try again.    ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)"},
        {"no slot left", 32767, false, false, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║    No more accounts can be opened.   ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is written low byte first: 32767 is 0x7FFF and becomes the bytes FF 7F.
        const std::string count{static_cast<char>(c.storedCount & 0xFF),
                                static_cast<char>((c.storedCount >> 8) & 0xFF)};
        // The records the count states, all blank.
        std::ofstream(ws->paths.namesPath, std::ios::binary | std::ios::trunc)
            << count << std::string(store::accountOffset(c.storedCount) - 2, '\0');
        // The offer holds every privilege, so a claim of the manager bits by a refused creation
        // would change the file and be noticed.
        setSetup(store::allPrivileges, 0);
        using test_support::readText;
        // Both files are read after they are prepared and before the first attempt, so the
        // comparison at the end covers both attempts.
        const std::string names = readText(ws->paths.namesPath);
        const std::string setup = readText(ws->paths.setupPath);

        // A new workstation for each case, so nothing read from the files of the case before is
        // carried along.
        auto w = makeWorkstation();
        const auto namesHandle =
            platform::SharedFile::open(ws->paths.namesPath, platform::OpenMode::existing);
        const auto setupHandle =
            platform::SharedFile::open(ws->paths.setupPath, platform::OpenMode::existing);
        // A default RangeLock holds nothing, so a case without the flag leaves the file free. The
        // assertions below make sure that the locks stand as the case wants before anything is
        // typed.
        const auto namesLock = c.holdNamesCount ? platform::RangeLock::attempt(namesHandle, 0, 2)
                                                : platform::RangeLock();
        // Another workstation reading the settings holds them shared.
        const auto setupLock =
            c.holdSetup
                ? platform::RangeLock::attempt(setupHandle, 0, 28, platform::LockKind::shared)
                : platform::RangeLock();
        ASSERT_EQ(namesLock.held(), c.holdNamesCount);
        ASSERT_EQ(setupLock.held(), c.holdSetup);
        typeNewAccount("Zed", "rose", "rose");
        runUntilInputEnds([&] { logIn(app, *w); });
        EXPECT_SCREEN_AT(screen, messageBoxArea, c.box);
        typeNewAccount("Zed", "rose", "rose");
        screen.key(kbEnter);
        EXPECT_EQ(exitCodeOf([&] { logIn(app, *w); }), 0);
        EXPECT_EQ(readText(ws->paths.namesPath), names);
        EXPECT_EQ(readText(ws->paths.setupPath), setup);
    }
}

// A lock manager that refuses every lock of the setup file (ENOLCK).
class NoSetupLocks : public platform::SysCalls {
  public:
    // fcntlLock is given a descriptor and no path, so the setup file has to be recognised here, by
    // the end of its path, and its descriptor remembered.
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        if (std::string_view(path).ends_with("bl_setup.dat")) setupFds.insert(fd);
        return fd;
    }
    // The system may give the same number to the next file opened. Left in the set, it would make
    // the locks of that other file fail as well.
    int close(int fd) override {
        setupFds.erase(fd);
        return SysCalls::close(fd);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        // Unlocking is let through; any other request fails the way the system call does, with
        // errno set and -1 returned.
        if (setupFds.contains(fd) && lock->l_type != F_UNLCK) return errno = ENOLCK, -1;
        return SysCalls::fcntlLock(fd, command, lock);
    }

  private:
    // Descriptors on which the setup file is open at the moment.
    std::set<int> setupFds;
};

// Without the claim written every later account would get the manager bits,
// so a setup file that cannot be locked opens no account.
TEST_F(LoginTest, AnUnwritableSetupFileOpensNoAccount) {
    setSetup(store::allPrivileges, 0);
    const std::string setup = test_support::readText(ws->paths.setupPath);
    // Declared before the workstation that keeps a pointer to it, so it is still there when the
    // workstation closes its files.
    NoSetupLocks sys;
    Workstation w(ws->paths, clock, store::FileOptions{.sys = &sys});
    // This workstation is built by hand to pass the file options, so the low hashing cost for
    // tests is set by hand too.
    w.passwordCost = test_support::cheapCost;
    typeNewAccount("Zed", "rose", "rose");
    runUntilInputEnds([&] { logIn(app, w); });
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║   The setup file cannot be written.  ║
║        No account was created.       ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    // The names file could have been written, yet it has no account: a claim that fails must stop
    // the creation as a whole.
    EXPECT_TRUE(storedAccounts().empty());
    EXPECT_EQ(test_support::readText(ws->paths.setupPath), setup);
}

// A count that does not fit the file's size is told once, right after the
// name: a newcomer gets no account (its slot may hold one) and nothing is
// written, while an account that is present still logs in.
TEST_F(LoginTest, ADamagedNamesFileOpensNoAccountButLetsAccountsPresentLogIn) {
    // The same box is expected for all three kinds of damage.
    const char* box = R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  The names file is damaged; ask the  ║
║    program manager to run blcheck.   ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)";
    struct Case {
        const char* what;
        std::int16_t count;
        int records;
    };
    // Both files' sizes follow from the records, not the count. A count of 5 calls for 2 + 5 * 50
    // = 252 bytes, but two records give 102. The count -1 is stored as the bytes FF FF.
    for (const Case& c : {Case{"count zero over records", 0, 2}, Case{"negative", -1, 2},
                          Case{"count beyond the records", 5, 2}}) {
        SCOPED_TRACE(c.what);
        std::string file{static_cast<char>(c.count & 0xFF),
                         static_cast<char>((c.count >> 8) & 0xFF)};
        // The records are built as the program stores them, name and hashed password first and
        // then scrambled, so user0 and user1 are real accounts behind a wrong count.
        for (int n = 0; n < c.records; ++n) {
            store::AccountRecord record;
            record.setName("user" + std::to_string(n));
            store::setPassword(record, "pw", test_support::cheapCost);
            store::scrambleRecord(platform::bytesOf(record));
            file.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
        std::ofstream(ws->paths.namesPath, std::ios::binary | std::ios::trunc) << file;
        // Offers every privilege, so a newcomer wrongly treated as the first account would change
        // this file.
        setSetup(store::allPrivileges, 0);
        const std::string setup = test_support::readText(ws->paths.setupPath);

        auto w = makeWorkstation();
        screen.text("Zed").key(kbEnter);
        runUntilInputEnds([&] { logIn(app, *w); });
        EXPECT_SCREEN_AT(screen, messageBoxArea, box);
        // One Enter sends the name and one closes the box. With the exit code 0 and no key left,
        // this shows that no question about a new account follows.
        screen.text("Zed").key(kbEnter).key(kbEnter);
        EXPECT_EQ(exitCodeOf([&] { logIn(app, *w); }), 0);
        EXPECT_EQ(test_support::readText(ws->paths.namesPath), file);
        EXPECT_EQ(test_support::readText(ws->paths.setupPath), setup);
        EXPECT_EQ(screen.pending(), 0U);
    }
    // Accounts 0 and 1 are present under a count of 5.
    screen.text("user1").key(kbEnter).key(kbEnter).text("pw").key(kbEnter);
    // The names file is still that of the last case. The second Enter of the script closes the
    // damage box, after which the password is asked for and accepted as usual.
    EXPECT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->currentUser.accountNumber, 1);
}

// Runs each step once, in turn, whenever the scripted input runs dry: so a
// step happens while the dialog that waits for input is open.
class MeanwhileScreen : public TTestScreen {
  public:
    using TTestScreen::TTestScreen;
    // Run from front to back, one each time the input is dry. A step queues the keys that carry
    // the program on to the next wait.
    std::vector<std::function<void()>> steps;
    bool getEvent(TEvent& event, int timeoutMs) override {
        if (pending() == 0 && !steps.empty()) {
            // Taken out of the list before it runs, so it cannot run twice, and the function being
            // run is not affected by changes to the list.
            const auto step = std::move(steps.front());
            steps.erase(steps.begin());
            step();
        }
        // Hands out the first key the step has queued. If the step queued none, or no step is
        // left, the base class gives its idle pass and then ends the run.
        return TTestScreen::getEvent(event, timeoutMs);
    }
};

// What the log-in decided before its dialogs can change while the user
// types the password: another workstation opens the name, or a manager
// disallows new accounts. The creation decides both again under the count
// lock and writes nothing.
TEST_F(LoginTest, ANameOrSettingChangedDuringTheDialogsIsDecidedAgain) {
    // Each case names a change made by someone else, and the box that must appear once the
    // creation has noticed it.
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        TRect area;
        const char* box;
    };
    // When "Bob" is typed no account begins with it. "Bob Baker", opened during the dialogs, does,
    // so it counts as the same name although it is longer.
    const Case cases[] = {
        {"the name opened elsewhere", [&] { addAccount("Bob Baker", "rose", 0); }, messageBoxArea,
         R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║  Another workstation has just opened ║
║  this name. No account was created.  ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)"},
        {"new accounts disallowed", [&] { setSetup(0xFFE7, 1); }, questionBox, R"(
╔═[■]═══════════════ Bob ════════════════════╗
║                                            ║
║                                            ║
║  There is no account under this name.      ║
║                                            ║
║  Please notify Ann Able                    ║
║  to open an account.                       ║
║                                            ║
║            OK  ▄                           ║
║            ▀▀▀▀▀                           ║
║                                            ║
╚════════════════════════════════════════════╝
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are set up anew, because the first case leaves Bob Baker in the names file
        // and would make "Bob" a known name in the next.
        std::filesystem::remove(ws->paths.namesPath);
        addAccount("Ann Able", "pw", store::allPrivileges);
        setSetup(0xFFE7, 0);
        MeanwhileScreen here{80, 25};
        TApplication hereApp{here, test_support::defaultCreators()};
        auto w = makeWorkstation();
        // Goes as far as the first password. The input is then dry while the confirmation is being
        // asked for, and the first step runs there.
        here.text("Bob").key(kbEnter).key(kbEnter).text("pw").key(kbEnter);
        std::string names, setup;
        // The first step makes the change, reads both files and only then types the confirmation,
        // so the later comparison accepts the change itself but no write by the log-in. The second
        // step finds the resulting box on the screen, compares it and closes it.
        here.steps = {[&] {
                          c.meanwhile();
                          names = test_support::readText(ws->paths.namesPath);
                          setup = test_support::readText(ws->paths.setupPath);
                          here.text("pw").key(kbEnter);
                      },
                      [&] {
                          EXPECT_SCREEN_AT(here, c.area, c.box);
                          here.key(kbEnter);
                      }};
        EXPECT_EQ(exitCodeOf([&] { logIn(hereApp, *w); }), 0);
        // Both steps have run, so the box really was compared; had the program ended earlier, the
        // second step would still be in the list.
        EXPECT_TRUE(here.steps.empty());
        EXPECT_EQ(test_support::readText(ws->paths.namesPath), names);
        EXPECT_EQ(test_support::readText(ws->paths.setupPath), setup);
    }
}

// Newcomers on an empty directory at one moment: each gets an account of
// its own, the count is right, and only account 0 is stored with the
// manager bits (the claims follow the account numbers).
TEST_F(LoginTest, SimultaneousNewcomersGetDistinctAccountsAndOneManager) {
    constexpr int newcomers = 8;
    store::loadSetup(ws->paths.setupPath, false);
    const auto answers = store_test::runTogether(newcomers, [&](int i) {
        const auto w = makeWorkstation(std::chrono::seconds{30});
        // createAccount is called directly, without the log-in that would come before it, so the
        // names file has to be opened here first.
        w->names.openNamesFile(w->paths.namesPath, w->fileOptions);
        const SecretText password("pw");
        const std::string name = "Newcomer " + std::to_string(i);
        // The number is handed back as text, the form in which runTogether returns its answers.
        return std::to_string(createAccount(app, *w, name, password).accountNumber);
    });

    // A set drops duplicates, so eight entries mean that no two newcomers were given the same
    // number.
    std::set<std::string> numbers(answers.begin(), answers.end());
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(newcomers));
    EXPECT_TRUE(numbers.contains("0"));
    const auto accounts = storedAccounts();
    ASSERT_EQ(accounts.size(), static_cast<std::size_t>(newcomers));
    std::set<std::string> names;
    for (std::size_t n = 0; n < accounts.size(); ++n) {
        names.insert(accounts[n].nameText());
        // Tied to the account's number and not to the newcomer's: any of the eight may win number
        // 0, but that record and no other may hold every privilege.
        EXPECT_EQ(accounts[n].privileges, n == 0 ? store::allPrivileges : 0xFFE7) << n;
    }
    // Eight different names in eight records show that no newcomer wrote over another's slot.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(newcomers));
    EXPECT_EQ(store::loadSetup(ws->paths.setupPath, true).newAccountPrivileges, 0xFFE7);
}

TEST_F(LoginTest, AccountsBeyondTwoHundredFiftySixAreKept) {
    // A names file written whole: 300 accounts, the last with a password.
    constexpr int count = 300;
    // Two bytes for the count and 50 for each record: 2 + 50 * 300 = 15002 bytes.
    std::string bytes(2 + 50 * count, '\0');
    // 300 is 0x012C, so the low byte is 2C and the high byte 01. The high byte is what a count of
    // up to 255 would never use.
    bytes[0] = static_cast<char>(count & 0xFF);
    bytes[1] = static_cast<char>(count >> 8);
    for (int n = 0; n < count; ++n) {
        store::AccountRecord record;
        // Adding 1000 gives every name four digits, "Voter 1000" to "Voter 1299", so no name is
        // the beginning of another and the typed text can match the last account alone.
        record.setName("Voter " + std::to_string(1000 + n));
        // Hashing takes time, so the one account that logs in is the one that gets a password.
        if (n == count - 1) store::setPassword(record, "last", test_support::cheapCost);
        store::scrambleRecord(std::as_writable_bytes(std::span(&record, 1)));
        std::memcpy(bytes.data() + 2 + 50 * n, &record, 50);
    }
    std::ofstream(ws->paths.namesPath, std::ios::binary) << bytes;

    typeLogIn("Voter 1299", "last");
    EXPECT_EQ(logInExitCode(), -1);
    // A number cut to one byte would come out as 299 - 256 = 43, and the count as 44.
    EXPECT_EQ(ws->currentUser.accountNumber, count - 1);
    EXPECT_EQ(ws->accountLine(count - 1).substr(store::voterLineNumberPosition), "299");
    EXPECT_EQ(ws->voterList.getCount(), count);
    EXPECT_EQ(ws->voterCountText, "300");
}

// The workstation logs in, another one opens an account in the same directory, and the first logs
// in again: it must go by the file as it is now and not by what it read before.
TEST_F(LoginTest, SecondLogInSeesAccountsOpenedElsewhere) {
    addAccount("Boss", "root", store::allPrivileges);
    typeLogIn("Boss", "root");
    ASSERT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->voterList.getCount(), 1);

    // Another workstation on the same directory opens an account.
    auto other = makeWorkstation();
    typeNewAccount("Zed", "rose", "rose");
    ASSERT_EQ(exitCodeOf([&] { logIn(app, *other); }), -1);
    EXPECT_EQ(other->currentUser.accountNumber, 1);

    // Typed in other cases than stored, which neither the name nor the password minds.
    typeLogIn("zed", "ROSE");
    EXPECT_EQ(logInExitCode(), -1);
    EXPECT_EQ(ws->currentUser.accountNumber, 1);
    // 2 and not 3: the second log-in builds the list anew instead of adding to the one from the
    // first.
    EXPECT_EQ(ws->voterList.getCount(), 2);
    EXPECT_EQ(ws->voterCountText, "2");
}

TEST_F(LoginTest, ElectFileThatCannotBeCreatedEndsTheProgramAfterItsBox) {
    addAccount("Boss", "root", store::allPrivileges);
    // A directory stands where the elect file should be, so no file can be created or opened for
    // writing under that name.
    std::filesystem::create_directory(ws->paths.electsPath);
    typeLogIn("Boss", "root");
    // The name and the password are accepted before the box appears, so the elect file is opened
    // after the user is known.
    logInUntilInputEnds();
    EXPECT_SCREEN_AT(screen, messageBoxArea, R"(
╔═[■]═══════════ Error ════════════════╗
║                                      ║
║     Unable to create elect file.     ║
║                                      ║
║                                      ║
║                                      ║
║                 OK    ▄              ║
║               ▀▀▀▀▀▀▀▀▀              ║
╚══════════════════════════════════════╝
)");
    typeLogIn("Boss", "root");
    screen.key(kbEnter);
    // Different from the 0 of a refused log-in, so whoever started the program can tell a failure
    // of the files from a user who gave up.
    EXPECT_EQ(logInExitCode(), 254);
}

} // namespace
