// A whole vote on two workstations at once: two ballorum in two tmux
// sessions on one data directory, blalarm for the invited account, and
// blcheck on the directory at the end.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/two_workstations.h"

namespace {

using WholeVote = e2e::TwoWorkstations;

TEST_F(WholeVote, CreateInviteNotifyVoteTallySettleAndCheck) {
    auto mia = startWorkstation("A");
    auto bob = startWorkstation("B");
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
    browseAll(*bob, {"F4"});
    ASSERT_TRUE(bob->waitFor("Public Yes/no Club #1 by Mia Manager.")) << bob->screen();
    ASSERT_TRUE(bob->waitFor("0 ayes have been cast, and 0 nays.")) << bob->screen();
    bob->keys({"Down", "Enter"});
    closeEndMessage(*bob);
    browseAll(*bob, {"F3"});
    ASSERT_TRUE(bob->waitFor("You have voted `Aye'.")) << bob->screen();
    bob->keys({"Enter"});
    closeEndMessage(*bob);

    // Mia sees the aye and its tally line.
    browseAll(*mia, {"F2"});
    ASSERT_TRUE(mia->waitFor("1 aye have been cast, and 0 nays.")) << mia->screen();
    mia->keys({"M-t"});
    ASSERT_TRUE(mia->waitFor("  1 Bob Voter                1")) << mia->screen();
    mia->keys({"Enter"}); // the tally's OK: the issue again
    ASSERT_TRUE(mia->waitForGone("Bob Voter")) << mia->screen();
    mia->keys({"Enter"});
    closeEndMessage(*mia);

    // As referee she settles it: Yes, then Next.
    browseAll(*mia, {"F5"});
    ASSERT_TRUE(mia->waitFor("Settle")) << mia->screen();
    mia->keys({"Down", "Enter"});
    closeEndMessage(*mia);
    ASSERT_TRUE(mia->waitFor("# Issues     : 0")) << mia->screen();

    // Settled, it shows under Issues / Settled only.
    mia->keys({"M-i"});
    ASSERT_TRUE(mia->waitFor("Settled")) << mia->screen();
    mia->keys({"s"});
    ASSERT_TRUE(mia->waitFor("Scan All Categories")) << mia->screen();
    mia->keys({"Enter"});
    ASSERT_TRUE(mia->waitFor("The Ayes have it")) << mia->screen();
    mia->keys({"Enter"});
    closeEndMessage(*mia);
    bob->keys({"F4"});
    ASSERT_TRUE(bob->waitFor("Scan All Categories")) << bob->screen();
    bob->keys({"Enter"});
    closeEndMessage(*bob); // no open issue is left

    const std::string check = e2e::runAndRead({BLCHECK_BIN, dir.path()}, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << check;
    EXPECT_NE(check.find("0 active issues, 1 settled"), std::string::npos) << check;
    EXPECT_NE(check.find("sound"), std::string::npos) << check;
}

} // namespace
