// Visiting one issue. The visit mark is shared: at a meeting every
// workstation shows the same issue at once, so a visit never waits for,
// refuses or skips an issue another workstation shows. What the user decides
// in the window goes to the file field by field under the header lock
// (issue_browse_decisions.cpp), on the issue as it is then.

#include "issues/issue_browse_visit.h"

#include <functional>
#include <optional>

#include "issues/issue_browse_decisions.h"
#include "issues/issue_follow.h"
#include "issues/issue_history.h"
#include "issues/issue_window.h"
#include "issues/tally.h"
#include "program/commands.h"
#include "program/workstation.h"
#include "store/date_hour.h"
#include "store/elect_file.h"
#include "store/outcome_text.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

// Whether record e, as read, is still an issue of the walked list.
bool belongs(const store::IssueRecord& issue, std::uint16_t e, const VisitPlace& place) {
    if (issue.issueNumber != e) return false;
    if (place.kind == ScanKind::settled) return store::isSettled(issue);
    return !store::isSettled(issue) && issue.category == place.category;
}

// The entries walk of issue: the tallies of every entry, and whether the
// current account holds one. Answers nothing when the walk could not be
// done (told to the user).
std::optional<bool> walkEntries(TProgram& app, Workstation& ws, const store::IssueRecord& issue) {
    ws.tally.resetCounts();
    const std::int32_t account = ws.currentUser.accountNumber;
    bool holdsEntry = false;
    try {
        const store::Outcome status =
            ws.elect.forEachVoterEntry(issue, [&](std::size_t i, const store::VoterEntry& entry) {
                tallyEntry(ws, issue, entry, i);
                if (entry.account == account) holdsEntry = true;
            });
        if (status != store::Outcome::done) {
            messageBox(app, store::outcomeText(status), mfError | mfOKButton);
            return std::nullopt;
        }
    } catch (const store::LinkError& e) {
        messageBox(app, e.what(), mfError | mfOKButton);
        return std::nullopt;
    }
    return holdsEntry;
}

// Shows issue e until the user leaves it: the tally and an edit show it
// again, with the tallies of the walk. Answers how the window was left;
// issue is the copy last shown (its state up to the hour, an edit stored),
// shown keeps the last showing's choices.
ushort showUntilLeft(TProgram& app, Workstation& ws, const VisitPlace& place, std::uint16_t e,
                     store::IssueRecord& issue, IssueShowing& shown) {
    // The window follows the issue while it is open; the tally shown is
    // that of the issue as now stored.
    IssueFollower follow(ws, e, issue);
    for (;;) {
        const ushort command = displayIssue(app, ws, place.kind, issue, shown, std::ref(follow));
        if (command == cmIssueTally) {
            follow(issue);
            showTally(app, ws, issue);
        } else if (command == cmIssueEdit) {
            if (!editShownIssue(app, ws, e, issue)) return cmOK; // settled meanwhile: go on
        } else {
            return command;
        }
    }
}

// The link to follow from record e once the user has left it: read again,
// so that an issue appended behind it meanwhile is found too.
VisitResult nextAfter(Workstation& ws, const VisitPlace& place, std::uint16_t e) {
    const store::IssueRecord issue = ws.elect.readElectRecord(e);
    if (!belongs(issue, e, place)) return {VisitEnd::strayed};
    return {VisitEnd::next, issue.next};
}

} // namespace

VisitResult visitIssue(TProgram& app, Workstation& ws, const VisitPlace& place, std::uint16_t e,
                       bool seen) {
    store::RecordLock mark = ws.elect.markVisit(e);
    store::IssueRecord issue = ws.elect.readElectRecord(e);
    if (!belongs(issue, e, place)) return {VisitEnd::strayed};
    const std::int32_t account = ws.currentUser.accountNumber;
    if (seen ||
        !scanPicks(place.kind, issue, place.category, account, store::currentDateHour(ws.clock))) {
        return {VisitEnd::next, issue.next};
    }

    // The lines of the walk live until the visit leaves the issue, on every
    // way out.
    struct LeaveIssue {
        IssueTally& tally;
        ~LeaveIssue() { tally.leaveIssue(); }
    } leave{ws.tally};
    const bool needsEntry = needsOwnEntry(place.kind, issue, account);
    // Voters who opened their accounts since are named in the window.
    ws.followNewAccounts();
    const std::optional<bool> holdsEntry = walkEntries(app, ws, issue);
    if (!holdsEntry || (needsEntry && !*holdsEntry)) return {VisitEnd::next, issue.next};

    if (place.kind == ScanKind::history) {
        if (showIssueHistory(app, ws, issue) == cmCancel) return {VisitEnd::stop};
        return nextAfter(ws, place, e);
    }

    // A damaged link met while the user's decision goes to the file stops
    // that change alone (nothing of it is written): told, the walk goes on.
    try {
        IssueShowing shown;
        const ushort command = showUntilLeft(app, ws, place, e, issue, shown);
        if (command == cmCancel) return {VisitEnd::stop};
        if (command == cmVoteCast) recordVote(app, ws, e, shown.castValue);
        const VisitResult result = nextAfter(ws, place, e);
        if (place.kind == ScanKind::referee) settleShown(app, ws, e, shown.data, mark);
        return result;
    } catch (const store::LinkError& error) {
        messageBox(app, error.what(), mfError | mfOKButton);
        return nextAfter(ws, place, e);
    }
}
