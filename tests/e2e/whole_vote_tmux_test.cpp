// A whole vote on two workstations: two ballorum in their own tmux servers
// on one data directory, blalarm for the invited account between them, and
// blcheck over the directory at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/scratch_dir.h"

namespace {

class WholeVoteInTmux : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;

    // One workstation: ballorum on the shared directory; the pane stays a
    // while after it ends (a server left behind by a crashed test ends by
    // itself).
    std::unique_ptr<e2e::TmuxSession> startWorkstation(const std::string& name) {
        const std::string command =
            std::string("'") + BALLORUM_BIN + "'; echo \"exit status $?\"; exec sleep 300";
        return std::make_unique<e2e::TmuxSession>(
            std::filesystem::path(dir.path()).filename().string() + "-" + name, command,
            std::vector<std::string>{"BALLORUM=" + dir.path(), "TERM=xterm-256color"});
    }

    static void openAccount(const e2e::TmuxSession& t, const std::string& name,
                            const std::string& password, const std::string& question) {
        ASSERT_TRUE(t.waitFor("Enter your full name:")) << t.screen();
        t.type(name);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor(question)) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Please enter a password:")) << t.screen();
        t.type(password);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("RE-ENTER TO CONFIRM")) << t.screen();
        t.type(password);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForGone("RE-ENTER TO CONFIRM")) << t.screen();
    }

    // System / Log in again: the lists of voters and categories are read at
    // a log-in.
    static void logInAgain(const e2e::TmuxSession& t, const std::string& name,
                           const std::string& password) {
        t.keys({"M-s"});
        t.keys({"l"});
        ASSERT_TRUE(t.waitFor("Enter your full name:")) << t.screen();
        t.type(name);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Please enter your password:")) << t.screen();
        t.type(password);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForGone("Please enter your password:")) << t.screen();
    }

    // A browse over all categories, stopped at its first issue.
    static void browseAll(const e2e::TmuxSession& t, const std::vector<std::string>& command) {
        t.keys(command);
        ASSERT_TRUE(t.waitFor("** Scan All Categories **")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Display an Issue")) << t.screen();
    }
    static void closeEndMessage(const e2e::TmuxSession& t) {
        ASSERT_TRUE(t.waitFor("No more issues in this category.")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForGone("No more issues in this category.")) << t.screen();
    }
    // Esc ends a browse at once.
    static void leaveBrowse(const e2e::TmuxSession& t) {
        t.keys({"Escape"});
        ASSERT_TRUE(t.waitForGone("Display an Issue")) << t.screen();
    }

    // The local date-hour a day from now.
    static std::string tomorrow() {
        const std::time_t then = std::time(nullptr) + 24 * 60 * 60;
        std::tm local{};
        localtime_r(&then, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y/%m/%d-%H", &local);
        return text;
    }

    std::string run(const std::vector<std::string>& argv) const {
        int status = -1;
        const std::string out = e2e::runAndRead(argv, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0];
        return out;
    }
};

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
    ann->keys({"F6"});
    ASSERT_TRUE(ann->waitFor("** Create a Category **")) << ann->screen();
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitFor("Please enter a name for the new category:")) << ann->screen();
    ann->type("Roads");
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitFor("Create an Issue")) << ann->screen();
    ann->type("Shall we pave Mill Lane?");
    ann->keys({"Tab", "Tab", "Tab", "Tab"});
    ann->type(tomorrow());
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitFor("Select a Referee")) << ann->screen();
    ann->keys({"Enter"}); // Ann, the first row
    ASSERT_TRUE(ann->waitFor("Display an Issue")) << ann->screen();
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
