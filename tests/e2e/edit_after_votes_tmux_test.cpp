// A referee edits an issue's question after two votes: the voter's issue
// window says so, the History window and blreport --history N tell the
// old and the new question.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/two_workstations.h"

namespace {

using EditAfterVotesInTmux = e2e::TwoWorkstations;

const std::string before = "Shall we pave Mill Lane?";
const std::string after = "Shall we pave Mill Lane and Oak Road?";

// Yes on the first open issue, from the main screen back to it.
void voteYes(const e2e::TmuxSession& t) {
    t.keys({"F4"});
    ASSERT_TRUE(t.waitFor("** Scan All Categories **")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("( ) Yes")) << t.screen();
    t.keys({"Down"});
    ASSERT_TRUE(t.waitFor("(•) Yes")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("No more issues in this category.")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForGone("No more issues in this category.")) << t.screen();
}

TEST_F(EditAfterVotesInTmux, TheVoterIsToldAndTheHistoryAndReportShowOldAndNewQuestion) {
    auto ann = startWorkstation("ann");
    ASSERT_TRUE(ann->started());
    openAccount(*ann, "Ann Able", "secret", "Yours will be the first account");
    auto bob = startWorkstation("bob");
    ASSERT_TRUE(bob->started());
    openAccount(*bob, "Bob Baker", "bobpw", "This appears to be your first time.");
    ASSERT_TRUE(bob->waitFor("ACCOUNT #    1     Bob Baker")) << bob->screen();

    // Ann creates a yes/no issue that she referees; both vote Yes.
    previewRoadsIssue(*ann, before);
    ann->keys({"Enter"}); // Next: the issue is stored
    ASSERT_TRUE(ann->waitFor("Send invitations to:")) << ann->screen();
    ann->keys({"Escape"});
    ASSERT_TRUE(ann->waitForGone("Send invitations to:")) << ann->screen();
    voteYes(*ann);
    voteYes(*bob);

    // As its referee she widens the question.
    browseAll(*ann, {"F5"});
    ASSERT_TRUE(ann->waitFor("2 ayes have been cast, and 0 nays.")) << ann->screen();
    EXPECT_EQ(ann->screen().find("Edited after votes were cast"), std::string::npos)
        << ann->screen();
    ann->keys({"M-e"});
    ASSERT_TRUE(ann->waitFor("Create an Issue")) << ann->screen();
    ann->keys({"End", "BSpace"}); // the question's "?"
    ann->type(" and Oak Road?");
    ann->keys({"Tab", "Enter"});
    ASSERT_TRUE(ann->waitFor("Select a Referee")) << ann->screen();
    ann->keys({"Enter"}); // Ann again
    ASSERT_TRUE(ann->waitFor(after)) << ann->screen();
    leaveBrowse(*ann);

    // Bob's window tells him; the history gives both questions, newest first.
    browseAll(*bob, {"F2"});
    ASSERT_TRUE(bob->waitFor(after)) << bob->screen();
    EXPECT_TRUE(bob->waitFor("Edited after votes were cast: see Issues / History."))
        << bob->screen();
    leaveBrowse(*bob);
    bob->keys({"M-i"});
    bob->keys({"h"});
    ASSERT_TRUE(bob->waitFor("** Scan All Categories **")) << bob->screen();
    bob->keys({"Enter"});
    ASSERT_TRUE(bob->waitFor("History of issue 1")) << bob->screen();
    const std::string history = bob->screen();
    const std::size_t edited = history.find("Ann Able                  issue edited");
    const std::size_t was = history.find("question was: " + before);
    const std::size_t now = history.find("question now: " + after);
    const std::size_t vote = history.find("Bob Baker                 vote");
    const std::size_t created = history.find("issue created");
    ASSERT_NE(edited, std::string::npos) << history;
    EXPECT_TRUE(edited < was && was < now && now < vote && vote < created) << history;
    bob->keys({"Escape"});
    ASSERT_TRUE(bob->waitForGone("History of issue 1")) << bob->screen();

    const std::string report = run({BLREPORT_BIN, "--history", "1", dir.path()});
    EXPECT_NE(report.find(",Ann Able,vote,1,Ann Able,1,\n"), std::string::npos) << report;
    EXPECT_NE(report.find(",Bob Baker,vote,1,Bob Baker,1,\n"), std::string::npos) << report;
    EXPECT_NE(report.find(",Ann Able,issue edited,1,,,question: " + before + " → " + after + "\n"),
              std::string::npos)
        << report;
}

} // namespace
