#pragma once
// A logged-in workstation with named accounts and categories, an issue built
// for showing, and a clock at a fixed local hour: the ground on which the
// issue and tally windows are shown.

#include <ctime>
#include <string>

#include "issues/tally.h"
#include "program/workstation.h"
#include "store/account_record.h"
#include "store/categories_file.h"
#include "store/elect_records.h"
#include "store/voter_line.h"
#include "tests/support/ui_fixture.h"

namespace issues_test {

// The local time of the hour given, as the clock counts it.
inline std::time_t localHour(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = 30;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class IssueWindowFixture : public test_support::WorkstationFixture {
  protected:
    IssueWindowFixture() {
        clock.set(localHour(2026, 3, 10, 14)); // "2026/03/10-14"
        name(0, "Program Manager");
        name(1, "Joan Smith");
        name(2, "Fred Bloggs");
        name(3, "Ada Lovelace");
        ws->currentUser = CurrentUser{1, "Joan Smith", 0};
        store::CategoryTexts texts{};
        texts[2] = store::categoryListText("Roads", 2);
        ws->setCategoryTexts(texts);
    }

    void name(int n, const std::string& text) {
        store::AccountRecord record;
        record.setName(text);
        ws->addVoterLine(n, record);
    }

    // A public yes/no issue #7 in category 2 by account 2, refereed by 3,
    // open from 10:00 to 18:00 today, settled at 20:00.
    store::IssueRecord& yesNoIssue(const std::string& question = "Shall we pave Mill Lane?") {
        issue = store::IssueRecord{};
        issue.kind = store::kindYesNo;
        issue.category = 2;
        issue.issueNumber = 7;
        issue.author = 2;
        issue.referee = 3;
        issue.outcomeCount = 1;
        issue.winningOutcome = 1;
        store::setIssueState(issue, store::stateOpen);
        store::setDateHour(issue.startHour, "2026/03/10-10");
        store::setDateHour(issue.endHour, "2026/03/10-18");
        store::setDateHour(issue.settleHour, "2026/03/10-20");
        store::setIssueText(issue, question);
        return issue;
    }
    store::IssueRecord& selectionIssue(int outcomes, int votesPerVoter) {
        yesNoIssue("Which colour for the new benches?");
        issue.kind = store::kindSelection;
        issue.outcomeCount = static_cast<std::uint16_t>(outcomes);
        issue.votesPerVoter = static_cast<std::uint16_t>(votesPerVoter);
        return issue;
    }

    // The browse's entries walk of issue for the entries given.
    void walk(const std::vector<store::VoterEntry>& entries) {
        issue.entryCount = static_cast<std::uint16_t>(entries.size());
        ws->tally.resetCounts();
        ws->tally.leaveIssue();
        for (std::size_t i = 0; i < entries.size(); ++i)
            tallyEntry(*ws, issue, entries[i], i);
    }
    static store::VoterEntry entry(int account, int value) {
        store::VoterEntry e;
        e.account = static_cast<std::uint16_t>(account);
        e.value = static_cast<std::int16_t>(value);
        return e;
    }

    // Rows y1 to y2 - 1 of the issue window, whole (it stands at 1,1 on the
    // desktop, below the menu bar).
    static TRect windowArea(int y1, int y2) { return TRect(1, y1 + 2, 79, y2 + 2); }

    store::IssueRecord issue{}; // the issue shown, as the browse read it
};

} // namespace issues_test
