// A whole vote on two workstations: two ballorum in their own tmux servers
// on one data directory, blalarm for the invited account between them, and
// blcheck over the directory at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/two_workstations.h"

namespace {

using WholeVoteInTmux = e2e::TwoWorkstations;

TEST_F(WholeVoteInTmux, CreateInviteNotifyVoteTallySettleAndCheck) {
    auto ann = startWorkstation("ann");
    ASSERT_TRUE(ann->started());
    openAccount(*ann, "Ann Able", "secret", "Yours will be the first account");
    ASSERT_TRUE(ann->waitFor("ACCOUNT #    0     Ann Able")) << ann->screen();
    auto bob = startWorkstation("bob");
    ASSERT_TRUE(bob->started());
    openAccount(*bob, "Bob Baker", "bobpw", "This appears to be your first time.");
    ASSERT_TRUE(bob->waitFor("ACCOUNT #    1     Bob Baker")) << bob->screen();

    // Ann, the manager, sees Bob once she logs in again; she creates a
    // category and a yes/no issue open until tomorrow, referees it herself
    // and invites Bob.
    logInAgain(*ann, "Ann Able", "secret");
    ASSERT_TRUE(ann->waitFor("# Voters     : 2")) << ann->screen();
    previewRoadsIssue(*ann, "Shall we pave Mill Lane?");
    EXPECT_TRUE(ann->waitFor("Public Yes/no Roads")) << ann->screen();
    ann->keys({"Enter"}); // Next: the issue is stored
    ASSERT_TRUE(ann->waitFor("Send invitations to:")) << ann->screen();
    EXPECT_TRUE(ann->waitFor("# Issues     : 1")) << ann->screen();
    ann->keys({"Down", "Enter"}); // Bob
    ann->keys({"Escape"});
    ASSERT_TRUE(ann->waitForGone("Send invitations to:")) << ann->screen();

    // blalarm tells Bob of the invitation, due from the start hour (now).
    ASSERT_EQ(::setenv("TALVOX", (dir.path() + "/").c_str(), 1), 0);
    EXPECT_EQ(run({BLALARM_BIN, "-s", "1"}), "\nYou are invited to vote in a Ballorumvote...\n");
    EXPECT_EQ(run({BLALARM_BIN, "-s", "1"}), ""); // shown once
    EXPECT_EQ(run({BLALARM_BIN, "-s", "0"}), "") << "the referee's note waits for tomorrow";

    // Bob, logged in again, finds the issue among his current ones and
    // among the open ones, and votes Yes there.
    logInAgain(*bob, "Bob Baker", "bobpw");
    ASSERT_TRUE(bob->waitFor("# Issues     : 1")) << bob->screen();
    browseAll(*bob, {"F3"});
    EXPECT_TRUE(bob->waitFor("Shall we pave Mill Lane?")) << bob->screen();
    leaveBrowse(*bob);
    browseAll(*bob, {"F4"});
    ASSERT_TRUE(bob->waitFor("( ) Yes")) << bob->screen();
    bob->keys({"Down"});
    ASSERT_TRUE(bob->waitFor("(•) Yes")) << bob->screen();
    bob->keys({"Enter"});
    closeEndMessage(*bob);

    // Ann sees the aye and Bob's line in the tally.
    browseAll(*ann, {"F2"});
    EXPECT_TRUE(ann->waitFor("1 aye have been cast, and 0 nays.")) << ann->screen();
    ann->keys({"M-t"});
    ASSERT_TRUE(ann->waitFor("  1 Bob Baker                1")) << ann->screen();
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitForGone("Bob Baker                1")) << ann->screen();
    leaveBrowse(*ann);

    // As referee she settles it: the ayes have it.
    browseAll(*ann, {"F5"});
    ASSERT_TRUE(ann->waitFor("Settle")) << ann->screen();
    ann->keys({"Down"});
    ASSERT_TRUE(ann->waitFor("(•) Yes")) << ann->screen();
    ann->keys({"Enter"});
    closeEndMessage(*ann);
    EXPECT_TRUE(ann->waitFor("# Issues     : 0")) << ann->screen();
    ann->keys({"M-i"});
    ann->keys({"s"});
    ASSERT_TRUE(ann->waitFor("** Scan All Categories **")) << ann->screen();
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitFor("The Ayes have it")) << ann->screen();
    leaveBrowse(*ann);

    const std::string check = run({BLCHECK_BIN, dir.path()});
    EXPECT_NE(check.find("0 active issues, 1 settled"), std::string::npos) << check;
    EXPECT_NE(check.find("sound"), std::string::npos) << check;
}

} // namespace
