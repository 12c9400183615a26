// Two workstations logged in at once on one data directory: what one
// changes, the other shows without logging in again (its lists when they
// open, its panel and an open issue window while they wait).

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/two_workstations.h"

namespace {

using LiveWorkstationsInTmux = e2e::TwoWorkstations;

// Within two seconds of the change, with room for a loaded machine.
constexpr std::chrono::milliseconds followTime{3000};

TEST_F(LiveWorkstationsInTmux, TheSecondShowsWhatTheFirstChangesWithoutLoggingInAgain) {
    auto ann = startWorkstation("ann");
    ASSERT_TRUE(ann->started());
    openAccount(*ann, "Ann Able", "secret", "Yours will be the first account");
    ASSERT_TRUE(ann->waitFor("ACCOUNT #    0     Ann Able")) << ann->screen();
    // New accounts get no referee mark.
    ann->keys({"M-s"});
    ann->keys({"f"});
    ASSERT_TRUE(ann->waitFor("System Configuration")) << ann->screen();
    ann->keys({"Down", "Down", "Down", "Space", "Enter"});
    ASSERT_TRUE(ann->waitForGone("System Configuration")) << ann->screen();
    auto bob = startWorkstation("bob");
    ASSERT_TRUE(bob->started());
    openAccount(*bob, "Bob Baker", "bobpw", "This appears to be your first time.");
    ASSERT_TRUE(bob->waitFor("# Issues     : 0")) << bob->screen();
    ASSERT_TRUE(bob->waitFor("# Categories : 0")) << bob->screen();

    // Ann creates a category and a yes/no issue open until tomorrow that
    // she referees herself.
    previewRoadsIssue(*ann, "Shall we pave Mill Lane?");
    ann->keys({"Enter"}); // Next: the issue is stored
    ASSERT_TRUE(ann->waitFor("Send invitations to:")) << ann->screen();
    ann->keys({"Escape"});
    ASSERT_TRUE(ann->waitForGone("Send invitations to:")) << ann->screen();

    // Her voter list shows Bob, who opened his account after her log-in;
    // she grants him the referee mark.
    ann->keys({"M-v"});
    ASSERT_TRUE(ann->waitFor("Display")) << ann->screen();
    ann->keys({"e"});
    ASSERT_TRUE(ann->waitFor("Bob Baker")) << ann->screen();
    ann->keys({"Down", "Enter"});
    ASSERT_TRUE(ann->waitFor("Edit Player Info")) << ann->screen();
    ASSERT_TRUE(ann->waitFor("[ ] Referee")) << ann->screen();
    ann->keys({"M-r"});
    ASSERT_TRUE(ann->waitFor("[X] Referee")) << ann->screen();
    ann->keys({"Enter"});
    ASSERT_TRUE(ann->waitForGone("Edit Player Info")) << ann->screen();

    // Bob's panel follows, and his lists show the category and the issue.
    EXPECT_TRUE(bob->waitFor("# Categories : 1", followTime)) << bob->screen();
    EXPECT_TRUE(bob->waitFor("# Issues     : 1", followTime)) << bob->screen();
    bob->keys({"F2"});
    ASSERT_TRUE(bob->waitFor("** Scan All Categories **")) << bob->screen();
    EXPECT_TRUE(bob->waitFor("Roads")) << bob->screen();
    bob->keys({"Escape"});
    ASSERT_TRUE(bob->waitForGone("** Scan All Categories **")) << bob->screen();
    browseAll(*bob, {"F4"});
    EXPECT_TRUE(bob->waitFor("Shall we pave Mill Lane?")) << bob->screen();
    leaveBrowse(*bob);

    // He can be chosen as a referee at once: his issue's preview comes.
    bob->keys({"F6"});
    ASSERT_TRUE(bob->waitFor("** Create a Category **")) << bob->screen();
    bob->keys({"Down", "Enter"}); // Roads
    ASSERT_TRUE(bob->waitFor("Create an Issue")) << bob->screen();
    bob->type("Shall we plant trees?");
    bob->keys({"Tab", "Tab", "Tab", "Tab"});
    bob->type(tomorrow());
    bob->keys({"Enter"});
    ASSERT_TRUE(bob->waitFor("Select a Referee")) << bob->screen();
    bob->keys({"Down", "Enter"}); // Bob
    ASSERT_TRUE(bob->waitFor("Display an Issue")) << bob->screen();
    EXPECT_FALSE(bob->screen().find("Not a referee!") != std::string::npos) << bob->screen();
    bob->keys({"Escape"}); // the preview's Cancel: nothing is stored
    ASSERT_TRUE(bob->waitForGone("Display an Issue")) << bob->screen();

    // Bob opens the issue; Ann votes Yes on it; his window shows the aye
    // with the focus still on his radio buttons.
    browseAll(*bob, {"F4"});
    ASSERT_TRUE(bob->waitFor("0 ayes have been cast, and 0 nays.")) << bob->screen();
    ASSERT_TRUE(bob->waitFor("(•) Skip")) << bob->screen();
    browseAll(*ann, {"F4"});
    ASSERT_TRUE(ann->waitFor("( ) Yes")) << ann->screen();
    ann->keys({"Down"});
    ASSERT_TRUE(ann->waitFor("(•) Yes")) << ann->screen();
    ann->keys({"Enter"});
    closeEndMessage(*ann);
    EXPECT_TRUE(bob->waitFor("1 aye have been cast, and 0 nays.", followTime)) << bob->screen();
    bob->keys({"Down"});
    EXPECT_TRUE(bob->waitFor("(•) Yes")) << bob->screen();
    leaveBrowse(*bob);
}

} // namespace
