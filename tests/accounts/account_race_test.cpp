// Two workstations change one account at once: this one holds a dialog open
// while another process saves its own change of the same record. Both
// changes must be in the file afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "accounts/voter_dialogs.h"
#include "tests/accounts/voter_dialog_fixture.h"
#include "tests/store/account_test_support.h"

namespace {

using namespace store;

// Runs meanwhile once, the first time the scripted input runs dry, so it
// happens while the dialog that waits for input is open.
class MeanwhileScreen : public TTestScreen {
  public:
    std::function<void()> meanwhile;
    bool getEvent(TEvent& event, int timeoutMs) override {
        if (pending() == 0 && meanwhile) {
            const auto run = std::move(meanwhile);
            meanwhile = nullptr;
            run();
        }
        return TTestScreen::getEvent(event, timeoutMs);
    }
};

class AccountRaceTest : public accounts_test::VoterDialogFixture {
  protected:
    AccountRaceTest() {
        addAccount("Ann Able", "pw", allPrivileges);
        addAccount("Bob Baker", "tulip", privCreateIssue);
    }

    // Another workstation's process, logged in to account n, runs step on
    // its own terminal with keys queued; answers once its change is saved.
    void otherWorkstation(std::int16_t n, std::uint16_t privileges,
                          const std::function<void(TTestScreen&)>& keys,
                          void (*step)(TProgram&, Workstation&)) {
        const auto answers = store_test::runTogether(1, [&](int) {
            auto w = makeWorkstation();
            logInFiles(*w);
            w->currentUser = CurrentUser{n, "", privileges};
            TTestScreen otherScreen{80, 25};
            TApplication otherApp{otherScreen, test_support::defaultCreators()};
            keys(otherScreen);
            step(otherApp, *w);
            return std::string(otherScreen.pending() == 0 ? "saved" : "keys left");
        });
        ASSERT_EQ(answers, std::vector<std::string>{"saved"});
    }

    MeanwhileScreen here;
    TApplication hereApp{here, test_support::defaultCreators()};
};

TEST_F(AccountRaceTest, APasswordSetWhileTheEditIsOpenSurvivesTheEdit) {
    logInAs(0, allPrivileges);
    here.key(kbHome);
    for (ccIndex i = 0; !ws->voterList.at(i).starts_with("Bob"); ++i)
        here.key(kbDown);
    here.key(kbEnter).text("Robert Baker").key(kbAltR);
    here.meanwhile = [&] {
        otherWorkstation(
            1, privCreateIssue,
            [](TTestScreen& s) { s.text("lilac").key(kbEnter).text("lilac").key(kbEnter); },
            changePassword);
        here.key(kbAltO);
    };
    editVoter(hereApp, *ws);
    EXPECT_EQ(here.pending(), 0U);

    const AccountRecord bob = stored(1);
    EXPECT_EQ(bob.nameText(), "Robert Baker");
    EXPECT_EQ(bob.privileges, privCreateIssue | privReferee);
    EXPECT_TRUE(opens(1, "lilac"));
}

TEST_F(AccountRaceTest, AnEditSavedWhileThePasswordIsAskedSurvivesThePassword) {
    logInAs(1, privCreateIssue);
    here.text("lilac").key(kbEnter).text("lilac");
    here.meanwhile = [&] {
        // A manager renames the account and ticks Referee.
        otherWorkstation(
            0, allPrivileges,
            [](TTestScreen& s) {
                s.key(kbHome).key(kbDown).key(kbEnter).text("Robert Baker").key(kbAltR).key(kbAltO);
            },
            editVoter);
        here.key(kbEnter);
    };
    changePassword(hereApp, *ws);
    EXPECT_EQ(here.pending(), 0U);

    const AccountRecord bob = stored(1);
    EXPECT_EQ(bob.nameText(), "Robert Baker");
    EXPECT_EQ(bob.privileges, privCreateIssue | privReferee);
    EXPECT_TRUE(opens(1, "lilac"));
}

// Two managers edit Bob's account at once, each a different box: the edit
// here stays open while the other workstation saves its own. Neither
// change is lost.
TEST_F(AccountRaceTest, TwoManagersEditingDifferentBoxesKeepBothChanges) {
    addAccount("Cy Cole", "cy", privAccountsManager);
    struct Case {
        const char* what;
        std::function<void(TTestScreen&)> here;  // in the open dialog
        std::function<void(TTestScreen&)> other; // the same, on the other workstation
        const char* name;
        std::uint16_t privileges;
    };
    const auto tick = [](ushort key) { return [key](TTestScreen& s) { s.key(key); }; };
    const auto rename = [](TTestScreen& s) { s.text("Robert Baker"); };
    const Case cases[] = {
        {"two privileges", tick(kbAltR), tick(kbAltA), "Bob Baker",
         privCreateIssue | privReferee | privAccountsManager},
        {"a privilege here, the name there", tick(kbAltR), rename, "Robert Baker",
         privCreateIssue | privReferee},
        {"the name here, a privilege there", rename, tick(kbAltA), "Robert Baker",
         privCreateIssue | privAccountsManager},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamesFile names;
        names.openNamesFile(ws->paths.namesPath);
        ASSERT_EQ(names.updateAccount(1,
                                      [](AccountRecord& r) {
                                          r.setName("Bob Baker");
                                          r.privileges = privCreateIssue;
                                      }),
                  Outcome::done);
        ws = makeWorkstation();
        logInAs(0, allPrivileges);
        here.key(kbHome).key(kbDown).key(kbEnter); // Ann, Bob, Cy
        c.here(here);
        here.meanwhile = [&] {
            otherWorkstation(
                2, privAccountsManager,
                [&](TTestScreen& s) {
                    s.key(kbHome).key(kbDown).key(kbEnter);
                    c.other(s);
                    s.key(kbAltO);
                },
                editVoter);
            here.key(kbAltO);
        };
        editVoter(hereApp, *ws);
        EXPECT_EQ(here.pending(), 0U);

        const AccountRecord bob = stored(1);
        EXPECT_EQ(bob.nameText(), c.name);
        EXPECT_EQ(bob.privileges, c.privileges);
        EXPECT_TRUE(opens(1, "tulip"));
    }
}

} // namespace
