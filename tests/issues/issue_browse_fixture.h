#pragma once
// A logged-in workstation with three categories ("Parks" 0, "Schools" 1,
// "Roads" 2) on a fresh data directory, the issues a test stores through
// the elect file's own operations, and the browse run on scripted keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "issues/issue_browse.h"
#include "store/elect_check.h"
#include "store/elect_file.h"
#include "store/privileges.h"
#include "tests/issues/issue_window_fixture.h"

namespace issues_test {

class IssueBrowseFixture : public IssueWindowFixture {
  protected:
    IssueBrowseFixture() {
        logInFiles(*ws);
        // The window fixture's accounts, Ada Lovelace (3) a referee.
        std::vector<store::AccountRecord> accounts(4);
        const char* names[] = {"Program Manager", "Joan Smith", "Fred Bloggs", "Ada Lovelace"};
        for (std::size_t n = 0; n < accounts.size(); ++n)
            accounts[n].setName(names[n]);
        accounts[3].privileges = store::privReferee;
        ws->rebuildVoterLines(accounts);
        for (const char* name : {"Parks", "Schools", "Roads"}) {
            const auto added = ws->appendCategory(name);
            EXPECT_EQ(added.status, store::Outcome::done);
        }
    }

    // What the log-in leaves open and loaded.
    static void logInFiles(Workstation& w) {
        w.elect.openElectFile(w.paths.electsPath, w.fileOptions);
        w.setCategoryTexts(
            w.categories.loadCategories(w.paths.catsPath, w.elect.categoryCount(), w.fileOptions));
    }

    static constexpr std::uint16_t parks = 0, schools = 1, roads = 2;

    struct IssueSpec {
        std::uint16_t category = roads;
        std::uint16_t author = 2;
        std::uint16_t referee = 3;
        std::uint8_t state = store::stateOpen;
        std::uint8_t flags = 0;
        std::uint16_t kind = store::kindYesNo;
        std::vector<store::VoterEntry> entries{};
        const char* startHour = "2026/03/10-10";
        const char* endHour = "2026/03/10-18";
    };
    // Stores an issue open from 10:00 to 18:00 today (unless `spec` gives
    // other hours) with its entries, as another workstation would have;
    // answers its number.
    std::uint16_t storeIssue(const IssueSpec& spec) {
        store::IssueRecord& draft =
            spec.kind == store::kindSelection ? selectionIssue(4, 1) : yesNoIssue();
        draft.category = spec.category;
        draft.author = spec.author;
        draft.referee = spec.referee;
        draft.flags = spec.flags;
        store::setIssueState(draft, spec.state);
        store::setDateHour(draft.startHour, spec.startHour);
        store::setDateHour(draft.endHour, spec.endHour);
        const store::ElectChange linked = ws->elect.linkNewIssue(draft);
        EXPECT_TRUE(linked.done());
        for (const store::VoterEntry& e : spec.entries) {
            const std::int16_t value = e.value;
            EXPECT_TRUE(ws->elect
                            .addVoterEntry(linked.issueNumber, value, e.account,
                                           [value](store::IssueRecord& fresh) {
                                               store::countVote(fresh, value);
                                           })
                            .done());
        }
        return linked.issueNumber;
    }
    void settle(std::uint16_t n, std::uint16_t verdict = store::verdictAyes) {
        store::RecordLock visit = ws->elect.tryVisitLock(n);
        ASSERT_TRUE(ws->elect.settleIssue(n, verdict, 1).done());
    }

    store::IssueRecord stored(std::uint16_t n) { return ws->elect.readElectRecord(n); }
    store::ElectHeader header() { return ws->elect.readElectHeader().value(); }
    store::CheckResult check() {
        return store::checkDataFiles(
            store::readDataFiles(ws->paths.electsPath, ws->paths.catsPath));
    }

    void browse(ScanKind kind) { browseIssues(app, *ws, kind); }

    // The number of the issue the window shows now, 0 when it shows none.
    int shownIssue() const {
        static const std::regex number(" #([0-9]+) by ");
        std::smatch m;
        const std::string header = screen.row(3);
        return std::regex_search(header, m, number) ? std::stoi(m[1]) : 0;
    }
    bool showsEnd() const { return shows(endMessage); }

    // The text of the message box on screen, its lines joined by blanks.
    std::string boxText() const {
        const TRect& a = messageBoxArea;
        std::string joined;
        for (int y = a.a.y + 1; y < a.b.y - 3; ++y) {
            std::istringstream words(screen.region(a.a.x + 1, y, a.b.x - 1, y + 1));
            for (std::string word; words >> word;)
                joined += (joined.empty() ? "" : " ") + word;
        }
        return joined;
    }

    // The issues a browse of kind shows one after the other when the user
    // presses Enter (Next) at each, over the category chosen with downs
    // presses of Down (0: all categories); 0 stands for the end message.
    // Each step is a browse of its own that stops where its keys end.
    std::vector<int> shownSequence(ScanKind kind, int downs = 0) {
        std::vector<int> seen;
        for (int k = 0; k < 20; ++k) {
            for (int i = 0; i < downs; ++i)
                screen.key(kbDown);
            screen.key(kbEnter);
            for (int i = 0; i < k; ++i)
                screen.key(kbEnter);
            test_support::runScripted([&] { browse(kind); });
            if (showsEnd()) {
                seen.push_back(0);
                break;
            }
            seen.push_back(shownIssue());
        }
        return seen;
    }

    static constexpr const char* endMessage = "No more issues in this category.";
};

} // namespace issues_test
