/*
 * Checks how an issue's stored history reaches the screen, as the list in the history window and
 * as a notice in the issue window. Both tests build the issue in memory, write a history file
 * beside the elects file and only then open a window, so the file exists before it is wanted. The
 * events name accounts by number; the names on the screen are those the base fixture gave these
 * accounts.
 */
#include "issues/issue_history.h"

#include <gtest/gtest.h>

#include "issues/issue_window.h"
#include "store/history_file.h"
#include "tests/issues/issue_window_fixture.h"
#include "tests/support/history_chain.h"

namespace {

class IssueHistoryWindowTest : public issues_test::IssueWindowFixture {
  protected:
    // Issue 7 created by Fred, voted for by Joan, its question edited by Ada.
    void writeHistory() {
        using store::HistoryKind;
        using test_support::historyEvent;
        // The last argument of each event is the account that acted: 2, 1 and 3 come out as Fred,
        // Joan and Ada. A field change holds the old text before the new one, so the creation
        // starts from an empty text.
        test_support::writeRecords(
            store::historyPathBeside(ws->paths.electsPath),
            test_support::chainRecords(
                {test_support::historyStart(),
                 historyEvent(HistoryKind::issueCreated,
                              store::encodeSubjectChanges(
                                  {7, {{store::HistoryField::question, "", "Pave?"}}}),
                              2),
                 historyEvent(HistoryKind::vote, store::encodeVote({7, 1, 1}), 1),
                 historyEvent(HistoryKind::issueEdited,
                              store::encodeSubjectChanges(
                                  {7, {{store::HistoryField::question, "Pave?", "Paint?"}}}),
                              3)}));
    }
    IssueShowing shown;
};

// Four records are written but three events listed: the starting record gets no row. All three
// show the same minute, so the order rests on their place in the file, the edit being written
// last.
TEST_F(IssueHistoryWindowTest, TheWindowListsTheIssuesEventsNewestFirst) {
    yesNoIssue();
    writeHistory();
    runUntilInputEnds([&] { showIssueHistory(app, *ws, issue); });
    EXPECT_SCREEN_AT(screen, windowArea(0, 21), R"(
╔═[■]════════════════════════ History of issue 7 ════════════════════════════╗
║ 2025/02/19 21:20  Ada Lovelace              issue edited                   ▲
║     question was: Pave?                                                    ■
║     question now: Paint?                                                   ▒
║ 2025/02/19 21:20  Joan Smith                vote                           ▒
║     value 1, for Joan Smith                                                ▒
║ 2025/02/19 21:20  Fred Bloggs               issue created                  ▒
║     question: Pave?                                                        ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                                                            ▒
║                                   Next   ▄                                 ▒
║                                  ▀▀▀▀▀▀▀▀▀                                 ▼
╚════════════════════════════════════════════════════════════════════════════╝)");
}

// The record itself is as the fixture built it, with no sign of an edit. The notice fills the
// third row, which stays blank in the window tests, where votes are counted but no history is
// written.
TEST_F(IssueHistoryWindowTest, AnIssueEditedAfterAVoteSaysSoBelowItsHeader) {
    yesNoIssue();
    walk({entry(1, 1)});
    writeHistory();
    runUntilInputEnds([&] { displayIssue(app, *ws, ScanKind{1}, issue, shown); });
    EXPECT_SCREEN_AT(screen, windowArea(0, 4), R"(
╔═[■]═════════════════════════ Display an Issue ═════════════════════════════╗
║                   Public Yes/no Roads #7 by Fred Bloggs.                   ║
║   Edited after votes were cast: see Issues / History.                      ║
║   Votes may be cast from 10:00 2026/03/10 to 18:00 2026/03/10.             ║)");
}

} // namespace
