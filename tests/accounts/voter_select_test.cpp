/*
 * Runs the voter selection dialog in its three modes and checks the screen, the command returned
 * and the two results kept in the workstation: chosenVoterLine and voterFocus. The focus carries
 * over from one call to the next, so the Down keys a test needs depend on the selection made
 * before. Most tests build the voter lines from records in memory; the one about a mark changed
 * elsewhere puts accounts on file. Keys are queued before the dialog is run.
 */
#include "accounts/voter_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/login.h"
#include "store/privileges.h"
#include "store/voter_line.h"
#include "tests/support/ui_fixture.h"
#include "tv/keys.h"

namespace {

using namespace store;

class VoterSelectTest : public test_support::WorkstationFixture {
  protected:
    // The voter lines of accounts with these names and privilege words, as
    // a log-in builds them.
    void haveAccounts(const std::vector<std::pair<std::string, std::uint16_t>>& accounts) {
        // A record's place in this vector becomes its account number, counted from 0, so the order
        // of the names given matters.
        std::vector<AccountRecord> records;
        for (const auto& [name, privileges] : accounts) {
            AccountRecord r;
            r.setName(name);
            r.privileges = privileges;
            records.push_back(r);
        }
        ws->rebuildVoterLines(records);
    }
    void sixAccounts() {
        // The names are already in the list's order, so row and account number agree: from the
        // top, two Downs reach Cy, account 2. Ann, Bob and Flo have the referee mark; Cy, Di and
        // Ed do not.
        haveAccounts({{"Ann Able", allPrivileges},
                      {"Bob Baker", privReferee},
                      {"Cy Cole", privCreateIssue | privCreateCategory},
                      {"Di Dunn", privAccountsManager},
                      {"Ed Eames", 0},
                      {"Flo Fisk", privReferee | privCreateIssue}});
    }
    ushort select(std::int16_t mode, const std::string& title = "Player Data") {
        return selectVoter(app, *ws, mode, title);
    }
    void selectUntilInputEnds(std::int16_t mode, const std::string& title) {
        runUntilInputEnds([&] { select(mode, title); });
    }
};

struct ModeCase {
    std::int16_t mode;
    const char* title;
    int right; // the dialog's right edge on the screen
    const char* screen;
};

// Each mode's dialog where it stands on the screen: its width, its headers
// (browse shows only the first word of the widest, referee mode cuts its
// headers at the row's end) and the columns of the rows its list shows.
const ModeCase modeCases[] = {
    {voterBrowseMode, "Player Data", 51,
     R"(
╔═[■]══════ Player Data ══════════╗
║        Create                   ▲
║        Create Category────────┐│■
║        Referees──────────────┐││▒
║        AccountManagers──────┐│││▒
║        ProgramManager──────┐││││▒
║ Ann Able                   XXXXX▒
║ Bob Baker                    X  ▒
║ Cy Cole                       XX▒
║ Di Dunn                     X   ▒
║ Ed Eames                        ▒
║ Flo Fisk                     X X▒
║                                 ▒
║                                 ▒
║                                 ▒
║                                 ▒
║                                 ▒
║                                 ▒
║    Cancel ▄      OK   ▄         ▒
║    ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀         ▼
╚═════════════════════════════════╝)"},
    {voterRefereeMode, "Select a Referee", 49,
     R"(
╔═[■]══ Select a Referee ═══════╗
║        Referees──────────────┐▲
║        AccountManagers──────┐│■
║        ProgramManager──────┐││▒
║ Ann Able                   XXX▒
║ Bob Baker                    X▒
║ Cy Cole                       ▒
║ Di Dunn                     X ▒
║ Ed Eames                      ▒
║ Flo Fisk                     X▒
║                               ▒
║                               ▒
║                               ▒
║                               ▒
║                               ▒
║                               ▒
║                               ▒
║                               ▒
║    Cancel ▄      OK   ▄       ▒
║    ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀       ▼
╚═══════════════════════════════╝)"},
    {voterInvitationMode, "Invitations", 46,
     R"(
╔═[■]═══ Invitations ════════╗
║                            ▲
║        Send invitations to:■
║                            ▒
║ Ann Able                   ▒
║ Bob Baker                  ▒
║ Cy Cole                    ▒
║ Di Dunn                    ▒
║ Ed Eames                   ▒
║ Flo Fisk                   ▒
║                            ▒
║                            ▒
║                            ▒
║                            ▒
║                            ▒
║                            ▒
║                            ▒
║                            ▒
║    Cancel ▄      OK   ▄    ▒
║    ▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀    ▼
╚════════════════════════════╝)"},
};

// The marks run from program manager on the left to Create on the right. Cy Cole, with both create
// privileges, has the last two of the five in browse mode and none of the three that referee mode
// shows. The dialogs share their left top corner and height; the widths are 35, 33 and 30 columns.
TEST_F(VoterSelectTest, EachModeShowsItsHeadersAndColumns) {
    sixAccounts();
    for (const ModeCase& c : modeCases) {
        SCOPED_TRACE(c.title);
        selectUntilInputEnds(c.mode, c.title);
        EXPECT_SCREEN_AT(screen, TRect(16, 2, c.right, 23), c.screen);
    }
}

TEST_F(VoterSelectTest, OkChoosesTheFocusedRowInEveryMode) {
    sixAccounts();
    ws->chosenVoterLine = "before";
    // Each call opens on the row chosen before: two down from Cy is Ed.
    const std::pair<std::int16_t, std::string> cases[] = {{voterBrowseMode, "Cy Cole"},
                                                          {voterInvitationMode, "Ed Eames"}};
    for (const auto& [mode, name] : cases) {
        screen.key(kbDown).key(kbDown).key(kbEnter);
        EXPECT_EQ(select(mode), cmOK);
        // Only the name is compared, because the line goes on with the marks and the account
        // number.
        EXPECT_EQ(ws->chosenVoterLine.substr(0, name.size()), name) << mode;
    }
}

TEST_F(VoterSelectTest, EscAndCancelLeaveTheChoiceAndTheFocusAlone) {
    sixAccounts();
    // Choosing Bob sets the focus to row 1. Each case below moves down to row 2 before it cancels,
    // so a focus saved on cancel would show up as 2.
    screen.key(kbDown).key(kbEnter);
    ASSERT_EQ(select(voterBrowseMode), cmOK);
    const std::string chosen = ws->chosenVoterLine;
    struct Case {
        const char* what;
        std::int16_t mode;
        std::vector<ushort> keys;
    };
    const Case cases[] = {{"Esc", voterBrowseMode, {kbDown, kbEsc}},
                          {"Cancel", voterInvitationMode, {kbDown, kbTab, kbEnter}},
                          {"Alt-C in referee mode", voterRefereeMode, {kbDown, kbAltC}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ushort k : c.keys)
            screen.key(k);
        EXPECT_EQ(select(c.mode), cmCancel);
        EXPECT_EQ(screen.pending(), 0U);
        EXPECT_EQ(ws->chosenVoterLine, chosen);
        EXPECT_EQ(ws->voterFocus, 1);
    }
}

TEST_F(VoterSelectTest, RefereeModeRefusesAnAccountWithoutTheMarkAndAsksAgain) {
    sixAccounts();
    screen.key(kbDown).key(kbDown).key(kbEnter); // Cy Cole: no referee mark
    // The run stops at the message box with nothing chosen, so voterFocus is still 0 and the two
    // Downs of the next run reach Cy again.
    selectUntilInputEnds(voterRefereeMode, "Select a Referee");
    EXPECT_NE(screen.text().find("Not a referee!  Choose again...."), std::string::npos);

    // The box closed, the list is as the user left it: one up is Bob.
    screen.key(kbDown).key(kbDown).key(kbEnter).key(kbEnter).key(kbUp).key(kbEnter);
    EXPECT_EQ(select(voterRefereeMode, "Select a Referee"), cmOK);
    EXPECT_EQ(ws->chosenVoterLine.substr(0, 9), "Bob Baker");
    EXPECT_EQ(ws->voterFocus, 1);
    EXPECT_EQ(screen.pending(), 0U);
}

TEST_F(VoterSelectTest, AMarkGrantedElsewhereCountsAtOnceAndOneTakenAwayIsRefused) {
    addAccount("Ann Able", "pw", allPrivileges);
    addAccount("Bob Baker", "pw", 0);
    ws->names.openNamesFile(ws->paths.namesPath, ws->fileOptions);
    // These lines are built before the mark moves and this test does not rebuild them, so they
    // show Ann as a referee and Bob as none. The answers expected below are the opposite and must
    // come from the names file as it is when the row is chosen.
    ws->rebuildVoterLines(ws->names.readAllAccounts());
    // Another workstation's manager moves the mark from Ann to Bob.
    NamesFile manager;
    manager.openNamesFile(ws->paths.namesPath);
    ASSERT_EQ(manager.updateAccount(0, [](AccountRecord& r) { r.privileges = 0; }), Outcome::done);
    ASSERT_EQ(manager.updateAccount(1, [](AccountRecord& r) { r.privileges = privReferee; }),
              Outcome::done);

    screen.key(kbEnter); // Ann
    selectUntilInputEnds(voterRefereeMode, "Select a Referee");
    EXPECT_TRUE(shows("Not a referee!  Choose again...."));
    // The refusal left the focus on Ann's row, so one Down is enough.
    screen.key(kbDown).key(kbEnter); // Bob
    EXPECT_EQ(select(voterRefereeMode, "Select a Referee"), cmOK);
    EXPECT_EQ(ws->chosenVoterLine.substr(0, 9), "Bob Baker");
}

TEST_F(VoterSelectTest, CancelAfterARefusalAnswersCancel) {
    sixAccounts();
    ws->chosenVoterLine = "before";
    // Enter on Cy is refused, the next Enter closes the box, and Esc leaves the list that is
    // offered again. The refused line must not be left behind as the choice.
    screen.key(kbDown).key(kbDown).key(kbEnter).key(kbEnter).key(kbEsc);
    EXPECT_EQ(select(voterRefereeMode), cmCancel);
    EXPECT_EQ(ws->chosenVoterLine, "before");
}

TEST_F(VoterSelectTest, TheFifthRowChosenIsFocusedAgainInEveryMode) {
    sixAccounts();
    for (int i = 0; i < 4; ++i)
        screen.key(kbDown);
    screen.key(kbEnter);
    ASSERT_EQ(select(voterInvitationMode), cmOK);
    EXPECT_EQ(ws->voterFocus, 4);
    // OK at once takes the focused row: the fifth, whatever the mode.
    const std::int16_t modes[] = {voterBrowseMode, voterInvitationMode};
    for (std::int16_t mode : modes) {
        screen.key(kbEnter);
        EXPECT_EQ(select(mode), cmOK);
        EXPECT_EQ(ws->chosenVoterLine.substr(0, 8), "Ed Eames");
    }
    // Ed has no referee mark, so OK would be refused in this mode; the cursor's row is checked
    // instead. Row 6 comes from the dialog's top row 2, its title row and three header rows.
    selectUntilInputEnds(voterRefereeMode, "Select a Referee");
    EXPECT_EQ(screen.cursorPos().y, 6 + 4); // the list's first row is screen row 6
    // A later log-in keeps the index, also when the list became shorter.
    haveAccounts({{"Ann Able", allPrivileges}, {"Bob Baker", privReferee}});
    // The kept index 4 is past the end of a list of two rows, and the focus falls on the last one.
    // That is Bob, whose mark lets referee mode accept him.
    screen.key(kbEnter);
    EXPECT_EQ(select(voterRefereeMode), cmOK);
    EXPECT_EQ(ws->chosenVoterLine.substr(0, 9), "Bob Baker");
}

TEST_F(VoterSelectTest, TheChosenLineCarriesTheAccountNumberAtPosition32) {
    std::vector<std::pair<std::string, std::uint16_t>> accounts;
    // Accounts 0 to 11 are "Voter A" to "Voter L", and account 12 is Zed, who sorts last, so End
    // reaches him. A number of two digits shows that it is read whole.
    for (int n = 0; n <= 12; ++n)
        accounts.emplace_back(
            n == 12 ? "Zed Zane" : "Voter " + std::string(1, static_cast<char>('A' + n)), 0);
    haveAccounts(accounts);
    screen.key(kbEnd).key(kbEnter);
    ASSERT_EQ(select(voterBrowseMode), cmOK);
    // The number runs from position 32 to the end of the line with nothing after it, and
    // accountNumberOf gets the same 12 from the whole line.
    EXPECT_EQ(ws->chosenVoterLine.substr(32), "12");
    EXPECT_EQ(accountNumberOf(ws->chosenVoterLine), 12);
}

TEST_F(VoterSelectTest, AnEmptyListChoosesNothing) {
    ws->chosenVoterLine = "before";
    // Enter would choose the focused row if there were one. With no rows the answer is cmCancel,
    // so a caller that acts on cmOK does not pick up the older line still in chosenVoterLine.
    screen.key(kbEnter);
    EXPECT_EQ(select(voterBrowseMode), cmCancel);
    EXPECT_EQ(ws->chosenVoterLine, "before");
}

} // namespace
