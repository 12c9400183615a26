/*
 * Checks that a workstation's voter list, category list and count texts agree with its accounts
 * and categories. The first fixture works on one workstation and compares its whole voter list
 * with lines formatted from the expected names. The second opens the same files in another
 * workstation as well: a change is made outside ws, a follow call is made on ws, and its lists and
 * texts are compared with the new state.
 */
#include "program/workstation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/voter_line.h"
#include "tests/support/ui_fixture.h"

namespace {

class WorkstationTest : public test_support::WorkstationFixture {
  protected:
    static store::AccountRecord named(const std::string& name) {
        store::AccountRecord record;
        record.setName(name);
        return record;
    }
    // Copies the lines in list order, so comparing the result checks order and number as well as
    // contents.
    std::vector<std::string> listed() const {
        std::vector<std::string> lines;
        for (ccIndex i = 0; i < ws->voterList.getCount(); ++i)
            lines.emplace_back(ws->voterList.at(i));
        return lines;
    }
    // Each account's line is found by its number, and the list holds
    // exactly those lines, sorted.
    void expectInStep(const std::vector<std::string>& names) {
        std::vector<std::string> expected;
        for (std::size_t n = 0; n < names.size(); ++n) {
            // The position in names is the account number, so callers must pass the names in
            // account order.
            const auto account = static_cast<std::int32_t>(n);
            const std::string line = store::formatVoterLine(account, named(names[n]));
            EXPECT_EQ(ws->accountLine(account), line) << "account " << n;
            // An account whose line is empty is still looked up by number above, but it is not
            // expected in the list.
            if (!line.empty()) expected.push_back(line);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed(), expected);
    }
};

TEST_F(WorkstationTest, VoterLinesAreFoundByNumberAndListedSortedAsAccountsAreAdded) {
    std::vector<std::string> names{"Mary Major", "", "Carl Cole", "Zoe Zane"};
    std::vector<store::AccountRecord> accounts;
    for (const std::string& name : names)
        accounts.push_back(named(name));
    ws->rebuildVoterLines(accounts);
    expectInStep(names);
    // Four accounts have numbers 0 to 3, so 4 is the first one past the end. A number outside the
    // range answers with an empty line.
    EXPECT_EQ(ws->accountLine(4), "");
    EXPECT_EQ(ws->accountLine(-1), "");

    // New accounts go into the list's middle, front and end.
    for (const char* name : {"Nina North", "Adam Apple", "Zack Zorn"}) {
        // The size before the push_back is the next free account number: 4, 5 and 6 in turn.
        ws->addVoterLine(static_cast<std::int32_t>(names.size()), named(name));
        names.push_back(name);
        expectInStep(names);
    }
    // A rebuild replaces what was there: the seven accounts shrink to one, and a line left over
    // from before would fail the comparison.
    ws->rebuildVoterLines({named("Only One")});
    expectInStep({"Only One"});
}

TEST_F(WorkstationTest, CategoryListFollowsTheTexts) {
    ws->elect.openElectFile(ws->paths.electsPath, ws->fileOptions);
    ws->setCategoryTexts(ws->categories.loadCategories(ws->paths.catsPath, 0, ws->fileOptions));
    EXPECT_EQ(ws->categoryList.getCount(), 0);
    ASSERT_EQ(ws->appendCategory("Roads").status, store::Outcome::done);
    ASSERT_EQ(ws->appendCategory("Parks").status, store::Outcome::done);
    ASSERT_EQ(ws->categoryList.getCount(), 2);
    // categoryTexts stays in order of creation, with "Roads" at 0 and "Parks" at 1, while
    // categoryList is sorted by text.
    EXPECT_EQ(ws->categoryList.at(0), *ws->categoryTexts[1]); // "Parks" sorts first
    EXPECT_EQ(ws->categoryList.at(1), *ws->categoryTexts[0]);
    EXPECT_EQ(ws->categoryCountText, "2");
}

// Following the files: another workstation on the same directory changes
// them; this one, logged in before, brings its lists and counts up to date.
class WorkstationFollowTest : public WorkstationTest {
  protected:
    // The member initializer of other runs before this body, although it is declared below, so
    // both workstations exist here. Each opens the files after the first account was added; only
    // ws builds voter lines.
    WorkstationFollowTest() {
        addAccount("Mary Major", "pw", 0);
        openFiles(*ws);
        ws->rebuildVoterLines(ws->names.readAllAccounts());
        openFiles(*other);
    }
    static void openFiles(Workstation& w) {
        w.names.openNamesFile(w.paths.namesPath, w.fileOptions);
        w.elect.openElectFile(w.paths.electsPath, w.fileOptions);
        // The number of categories to load comes from the elect file, so that file must be open
        // first.
        w.setCategoryTexts(
            w.categories.loadCategories(w.paths.catsPath, w.elect.categoryCount(), w.fileOptions));
    }
    std::unique_ptr<Workstation> other = makeWorkstation();
};

TEST_F(WorkstationFollowTest, ACategoryCreatedElsewhereIsListedAndInTheBrowseRange) {
    ASSERT_EQ(other->appendCategory("Roads").status, store::Outcome::done);
    // The append went through other, so ws still shows its old list until it follows.
    EXPECT_EQ(ws->categoryList.getCount(), 0);
    ws->followCategoryList();
    ASSERT_EQ(ws->categoryList.getCount(), 1);
    EXPECT_EQ(ws->categoryList.at(0), store::categoryListText("Roads", 0));
    EXPECT_EQ(ws->elect.categoryCount(), 1);
    EXPECT_EQ(ws->categoryCountText, "1");
}

TEST_F(WorkstationFollowTest, VoterLinesFollowNewAccountsAndChangedMarks) {
    addAccount("Carl Cole", "pw", 0);
    ws->followNewAccounts();
    expectInStep({"Mary Major", "Carl Cole"});
    EXPECT_EQ(ws->voterCountText, "2");

    // A referee mark granted elsewhere changes no count: the whole read
    // finds it.
    ASSERT_EQ(other->names.updateAccount(
                  0, [](store::AccountRecord& r) { r.privileges = store::privReferee; }),
              store::Outcome::done);
    ws->followNewAccounts();
    EXPECT_EQ(ws->accountLine(0)[store::voterLineRefereePosition], ' ');
    ws->followVoterLines();
    EXPECT_EQ(ws->accountLine(0)[store::voterLineRefereePosition], 'X');
    // The full read replaces the lines and does not append to them: two accounts still give two
    // lines.
    EXPECT_EQ(ws->voterList.getCount(), 2);
}

TEST_F(WorkstationFollowTest, ThePanelCountsChangeOnceForEachChangeElsewhere) {
    ws->followCounts(); // the texts of the log-in, once
    EXPECT_FALSE(ws->followCounts());
    addAccount("Carl Cole", "pw", 0);
    ASSERT_EQ(other->appendCategory("Roads").status, store::Outcome::done);
    store::IssueRecord draft{};
    draft.outcomeCount = 1;
    ASSERT_TRUE(other->elect.linkNewIssue(draft).done());
    // One call picks up all three changes, an account, a category and an issue, and answers true;
    // the next call below finds nothing new.
    EXPECT_TRUE(ws->followCounts());
    EXPECT_EQ(ws->voterCountText, "2");
    EXPECT_EQ(ws->categoryCountText, "1");
    EXPECT_EQ(ws->issueCountText, "1");
    // The category list itself is brought up to date too, not just its count text.
    EXPECT_EQ(ws->categoryList.getCount(), 1);
    EXPECT_FALSE(ws->followCounts());

    // While another workstation holds the header lock the panel does not
    // wait: it shows what it showed.
    store::ElectLock held(other->elect);
    // held keeps the lock until the end of the test, so the call below meets a locked header.
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(ws->followCounts());
    EXPECT_EQ(ws->issueCountText, "1");
}

} // namespace
