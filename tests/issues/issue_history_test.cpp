#include "issues/issue_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "issues/issue_window.h"
#include "store/history_file.h"
#include "tests/issues/issue_window_fixture.h"
#include "tests/support/history_chain.h"

namespace {

class IssueHistoryTest : public issues_test::IssueWindowFixture {
  protected:
    std::vector<store::HistoryEntry> entries;

    void add(store::HistoryKind kind, std::uint16_t account, std::vector<std::byte> body) {
        store::HistoryEntry entry;
        entry.event.minute = 29'000'000 + static_cast<std::uint32_t>(entries.size());
        entry.event.kind = kind;
        entry.event.account = account;
        entry.event.body = std::move(body);
        entries.push_back(std::move(entry));
    }
    void vote(std::uint16_t account, std::int16_t value) {
        add(store::HistoryKind::vote, account, store::encodeVote({7, account, value}));
    }
};

// Newest first, the edit's old and new text on lines of their own, only
// issue 7's events and none from before its last creation; a secret
// issue's votes without their accounts.
TEST_F(IssueHistoryTest, NewestFirstWithTheOldAndNewTextOfAnEdit) {
    yesNoIssue();
    vote(1, 1); // of an issue 7 gone before
    add(store::HistoryKind::issueCreated, 2,
        store::encodeSubjectChanges({7, {{store::HistoryField::question, "", "Pave?"}}}));
    vote(1, 1);
    add(store::HistoryKind::issueCreated, 2, store::encodeSubjectChanges({8, {}}));
    add(store::HistoryKind::issueEdited, 3,
        store::encodeSubjectChanges({7, {{store::HistoryField::question, "Pave?", "Paint?"}}}));
    const std::vector<std::string> expected{
        "2025/02/19 21:24  Ada Lovelace              issue edited",
        "    question was: Pave?",
        "    question now: Paint?",
        "2025/02/19 21:22  Joan Smith                vote",
        "    value 1, for Joan Smith",
        "2025/02/19 21:21  Fred Bloggs               issue created",
        "    question: Pave?"};
    EXPECT_EQ(issueHistoryLines(*ws, entries, issue, true), expected);
    const std::vector<std::string> secret = issueHistoryLines(*ws, entries, issue, false);
    ASSERT_EQ(secret.size(), expected.size());
    EXPECT_EQ(secret[3], "2025/02/19 21:22                            vote");
    EXPECT_EQ(secret[4], "    value 1");
}

// The referee and the category, which the history holds by number, are
// shown by name; a category not known here as "category #n".
TEST_F(IssueHistoryTest, RefereeAndCategoryAreNamed) {
    yesNoIssue();
    add(store::HistoryKind::issueEdited, 3,
        store::encodeSubjectChanges({7,
                                     {{store::HistoryField::referee, "2", "3"},
                                      {store::HistoryField::category, "2", "9"}}}));
    const std::vector<std::string> expected{
        "2025/02/19 21:20  Ada Lovelace              issue edited", "    referee was: Fred Bloggs",
        "    referee now: Ada Lovelace", "    category was: Roads",
        "    category now: category #9"};
    EXPECT_EQ(issueHistoryLines(*ws, entries, issue, true), expected);
}

} // namespace

namespace {

class IssueHistoryWindowTest : public issues_test::IssueWindowFixture {
  protected:
    // Issue 7 created by Fred, voted for by Joan, its question edited by Ada.
    void writeHistory() {
        using store::HistoryKind;
        using test_support::historyEvent;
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
