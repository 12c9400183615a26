/*
 * Turns voter entries into the counts and lines kept in ws.tally, then lists those lines in a
 * window. tallyEntry is called once per entry and adds to what is there; showTally only reads the
 * result, so the entries must have been walked before it runs.
 */
#include "issues/tally.h"

#include <algorithm>
#include <memory>
#include <string>

#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/tally_line.h"
#include "store/voter_line.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"
#include "tv/static_text.h"

void tallyEntry(Workstation& ws, const store::IssueRecord& issue, const store::VoterEntry& e,
                std::size_t index) {
    IssueTally& tally = ws.tally;
    const std::int16_t value = e.value;
    // Pending counts invitations of every account, while the other two counters take only the
    // current user's votes.
    if (value == 0)
        ++tally.pendingCount;
    else if (e.account == ws.currentUser.accountNumber)
        ++(value > 0 ? tally.myVotes : tally.myNays);

    if (issue.kind == store::kindSelection) {
        // The smaller bound limits the index into outcomeVotes: with an outcomeCount of 400, a
        // value of 366 is still not counted.
        const int outcomes = std::min<int>(issue.outcomeCount, store::maxOutcomes);
        if (value >= 1 && value <= outcomes) ++tally.outcomeVotes[static_cast<std::size_t>(value)];
    }
    if (index == 0) tally.reserveLines(issue.entryCount);
    const std::string_view name = store::voterLineName(ws.accountLine(e.account));
    // An account line that yields no name falls back to accountName, so the entry still gets its
    // line.
    if (!name.empty())
        tally.addLine(index, name, value, issue.kind);
    else
        tally.addLine(index, ws.accountName(e.account), value, issue.kind);
}

namespace {

std::unique_ptr<TDialog> buildTally(Workstation& ws, std::uint16_t kind) {
    auto d = std::make_unique<TDialog>(TRect(12, 1, 63, 22), "Tally");
    addView<TStaticText>(*d, TRect(3, 1, 52, 2), std::string(store::tallyHeading(kind)));
    TScrollBar* bar = d->standardScrollBar(sbVertical | sbHandleKeyboard);
    auto* list = addView<TListBox>(*d, TRect(1, 2, 50, 16), ushort{1}, bar);
    // The list is given the address of the lines in ws.tally, which must stay in place while the
    // window is open.
    list->newList(&ws.tally.tallyLines());
    addView<TButton>(*d, TRect(16, 18, 25, 20), "~O~K", cmOK, bfDefault);
    list->select(); // the arrows scroll the lines at once
    return d;
}

} // namespace

void showTally(TProgram& app, Workstation& ws, const store::IssueRecord& issue) {
    const std::unique_ptr<TDialog> d = buildDialog([&] { return buildTally(ws, issue.kind); });
    runDialog(app, *d);
}
