// A whole vote on two workstations at once: two ballorum in two tmux
// sessions on one data directory, blalarm for the invited account, and
// blcheck on the directory at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/scratch_dir.h"

namespace {

class WholeVote : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;

    std::unique_ptr<e2e::TmuxSession> workstation(const std::string& desk) {
        const std::string command =
            std::string("'") + BALLORUM_BIN + "'; echo \"exit status $?\"; exec sleep 300";
        return std::make_unique<e2e::TmuxSession>(
            std::filesystem::path(dir.path()).filename().string() + desk, command,
            std::vector<std::string>{"BALLORUM=" + dir.path(), "TERM=xterm-256color"});
    }

    // Types the text and Enter once the screen shows prompt.
    static void answer(const e2e::TmuxSession& t, const std::string& prompt,
                       const std::string& text) {
        ASSERT_TRUE(t.waitFor(prompt)) << t.screen();
        t.type(text);
        t.keys({"Enter"});
    }
    static void openAccount(const e2e::TmuxSession& t, const std::string& name,
                            const std::string& password) {
        answer(t, "TALVOX Log In", name);
        answer(t, "Shall we open an account in your name?", "");
        answer(t, "Please enter a password:", password);
        answer(t, "RE-ENTER TO CONFIRM", password);
        ASSERT_TRUE(t.waitForGone("RE-ENTER TO CONFIRM")) << t.screen();
    }
    // System / Login again: the lists of the log-in follow what the other
    // workstation has added since.
    static void logInAgain(const e2e::TmuxSession& t, const std::string& name,
                           const std::string& password) {
        t.keys({"M-s"});
        ASSERT_TRUE(t.waitFor("Change password")) << t.screen();
        t.keys({"l"});
        answer(t, "TALVOX Log In", name);
        answer(t, "Please enter your password:", password);
        ASSERT_TRUE(t.waitFor("ACCOUNT #")) << t.screen();
        ASSERT_TRUE(t.waitForGone("TALVOX Log In")) << t.screen();
    }
    // A browse of all categories from its key, to the first issue shown.
    static void browse(const e2e::TmuxSession& t, const std::string& key) {
        t.keys({key});
        ASSERT_TRUE(t.waitFor("Scan All Categories")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Display an Issue")) << t.screen();
    }
    // Next until the end of the browse.
    static void finishBrowse(const e2e::TmuxSession& t) {
        ASSERT_TRUE(t.waitFor("No more issues in this category.")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForGone("No more issues in this category.")) << t.screen();
    }
};

TEST_F(WholeVote, CreateInviteNotifyVoteTallySettleAndCheck) {
    auto mia = workstation("A");
    auto bob = workstation("B");
    ASSERT_TRUE(mia->started() && bob->started());
    openAccount(*mia, "Mia Manager", "mia"); // account 0, the program manager
    openAccount(*bob, "Bob Voter", "bob");   // account 1
    logInAgain(*mia, "Mia", "mia");          // now Mia's lists know Bob

    // Mia creates the category and a yes/no issue, referees it herself and
    // invites Bob.
    mia->keys({"F6"});
    ASSERT_TRUE(mia->waitFor("Create a Category")) << mia->screen();
    mia->keys({"Enter"});
    answer(*mia, "Please enter a name for the new category:", "Club");
    ASSERT_TRUE(mia->waitFor("Create an Issue")) << mia->screen();
    mia->type("Paint the club house green?");
    mia->keys({"Tab", "Tab", "Tab", "Tab"}); // the end date
    mia->type("2099/12/31-22");
    mia->keys({"Tab"});
    mia->type("2099/12/31-23");
    mia->keys({"M-o"});
    ASSERT_TRUE(mia->waitFor("Select a Referee")) << mia->screen();
    mia->keys({"Down", "Enter"}); // Mia Manager, below Bob Voter
    ASSERT_TRUE(mia->waitFor("Public Yes/no Club")) << mia->screen();
    mia->keys({"Enter"}); // Next: the preview is stored
    ASSERT_TRUE(mia->waitFor("Send invitations to:")) << mia->screen();
    mia->keys({"Up", "Enter"}); // Bob Voter
    ASSERT_TRUE(mia->waitFor("# Issues     : 1")) << mia->screen();
    mia->keys({"Escape"}); // no more invitations
    ASSERT_TRUE(mia->waitForGone("Send invitations to:")) << mia->screen();

    // blalarm at Bob's log-in: the invitation is due from the start hour.
    int status = -1;
    const std::string notices =
        e2e::runAndRead({"env", "TALVOX=" + dir.path() + "/", BLALARM_BIN, "-s", "1"}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << notices;
    EXPECT_NE(notices.find("You are invited to vote"), std::string::npos) << notices;

    // Bob finds it under Open and votes Yes; Current shows his vote.
    logInAgain(*bob, "Bob", "bob"); // the new category
    browse(*bob, "F4");
    ASSERT_TRUE(bob->waitFor("Public Yes/no Club #1 by Mia Manager.")) << bob->screen();
    ASSERT_TRUE(bob->waitFor("0 ayes have been cast, and 0 nays.")) << bob->screen();
    bob->keys({"Down", "Enter"});
    finishBrowse(*bob);
    browse(*bob, "F3");
    ASSERT_TRUE(bob->waitFor("You have voted `Aye'.")) << bob->screen();
    bob->keys({"Enter"});
    finishBrowse(*bob);

    // Mia sees the aye and its tally line.
    browse(*mia, "F2");
    ASSERT_TRUE(mia->waitFor("1 aye have been cast, and 0 nays.")) << mia->screen();
    mia->keys({"M-t"});
    ASSERT_TRUE(mia->waitFor("  1 Bob Voter                1")) << mia->screen();
    mia->keys({"Enter"}); // the tally's OK: the issue again
    ASSERT_TRUE(mia->waitForGone("Bob Voter")) << mia->screen();
    mia->keys({"Enter"});
    finishBrowse(*mia);

    // As referee she settles it: Yes, then Next.
    browse(*mia, "F5");
    ASSERT_TRUE(mia->waitFor("Settle")) << mia->screen();
    mia->keys({"Down", "Enter"});
    finishBrowse(*mia);
    ASSERT_TRUE(mia->waitFor("# Issues     : 0")) << mia->screen();

    // Settled, it shows under Issues / Settled only.
    mia->keys({"M-i"});
    ASSERT_TRUE(mia->waitFor("Settled")) << mia->screen();
    mia->keys({"s"});
    ASSERT_TRUE(mia->waitFor("Scan All Categories")) << mia->screen();
    mia->keys({"Enter"});
    ASSERT_TRUE(mia->waitFor("The Ayes have it")) << mia->screen();
    mia->keys({"Enter"});
    finishBrowse(*mia);
    bob->keys({"F4"});
    ASSERT_TRUE(bob->waitFor("Scan All Categories")) << bob->screen();
    bob->keys({"Enter"});
    finishBrowse(*bob); // no open issue is left

    const std::string check = e2e::runAndRead({BLCHECK_BIN, dir.path()}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << check;
    EXPECT_NE(check.find("0 active issues, 1 settled"), std::string::npos) << check;
    EXPECT_NE(check.find("sound"), std::string::npos) << check;
}

} // namespace
