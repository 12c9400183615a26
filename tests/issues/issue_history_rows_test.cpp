#include "issues/issue_history_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/history_file.h"
#include "tests/issues/issue_window_fixture.h"
#include "tests/support/history_chain.h"

namespace {

class IssueHistoryRowsTest : public issues_test::IssueWindowFixture {
  protected:
    std::vector<store::HistoryEvent> events{test_support::historyStart()};

    void add(store::HistoryKind kind, std::uint16_t account, std::vector<std::byte> body) {
        store::HistoryEvent event = test_support::historyEvent(kind, std::move(body), account);
        event.minute = 29'000'000 + static_cast<std::uint32_t>(events.size() - 1);
        events.push_back(std::move(event));
    }
    void vote(std::uint16_t account, std::int16_t value) {
        add(store::HistoryKind::vote, account, store::encodeVote({7, account, value}));
    }
    // The window's rows for issue from the events written to the history.
    std::vector<std::string> rows() {
        test_support::writeRecords(store::historyPathBeside(ws->paths.electsPath),
                                   test_support::chainRecords(events));
        const IssueHistoryRows read = readIssueHistory(*ws, issue);
        std::vector<std::string> texts;
        for (std::size_t n = 0; n < read.size(); ++n)
            texts.push_back(read.text(n));
        EXPECT_EQ(read.text(read.size()), "");
        return texts;
    }
};

// Newest first, the edit's old and new text on lines of their own, only
// issue 7's events and none from before its last creation; a secret
// issue's votes without their accounts.
TEST_F(IssueHistoryRowsTest, NewestFirstWithTheOldAndNewTextOfAnEdit) {
    yesNoIssue();
    EXPECT_EQ(rows(), std::vector<std::string>{"No change of this issue is recorded."});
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
    EXPECT_EQ(rows(), expected);
    issue.flags |= store::flagSecret;
    const std::vector<std::string> secret = rows();
    ASSERT_EQ(secret.size(), expected.size());
    EXPECT_EQ(secret[3], "2025/02/19 21:22                            vote");
    EXPECT_EQ(secret[4], "    value 1");
}

// The referee and the category, which the history holds by number, are
// shown by name, a category not known here as "category #n"; the state in
// words, an unknown one as its number.
TEST_F(IssueHistoryRowsTest, RefereeCategoryAndStateAreNamed) {
    yesNoIssue();
    add(store::HistoryKind::issueEdited, 3,
        store::encodeSubjectChanges({7,
                                     {{store::HistoryField::referee, "2", "3"},
                                      {store::HistoryField::category, "2", "9"},
                                      {store::HistoryField::state, "2", "3"},
                                      {store::HistoryField::state, "0", "7"}}}));
    const std::vector<std::string> expected{
        "2025/02/19 21:20  Ada Lovelace              issue edited",
        "    referee was: Fred Bloggs",
        "    referee now: Ada Lovelace",
        "    category was: Roads",
        "    category now: category #9",
        "    state was: open",
        "    state now: closed",
        "    state was: not open yet",
        "    state now: 7"};
    EXPECT_EQ(rows(), expected);
}

} // namespace
