/*
 * Carries a vote, a verdict or an edit to the elect file and turns the status that comes back into
 * a message box where one is due. The vote and the edit hand over callbacks that work on the fresh
 * record, while a verdict passes just the choice and the outcome. A settlement that succeeds also
 * updates the info panel, and a cancel goes on to the voters' notes. A stored edit comes back
 * through shown, so the window can go on from it.
 */
#include "issues/issue_browse_decisions.h"

#include <optional>
#include <string>
#include <string_view>

#include "issues/canceled_votes.h"
#include "issues/issue_creation.h"
#include "issues/issue_window.h"
#include "program/workstation.h"
#include "store/elect_file.h"
#include "store/outcome_text.h"
#include "store/vote_rules.h"
#include "tv/commands.h"
#include "tv/msgbox.h"

namespace {

std::string_view voteRefusal(store::Outcome status) {
    if (status == store::Outcome::settledMeanwhile) return "The issue has been settled meanwhile.";
    return store::outcomeText(status);
}

std::string issueTold(std::uint16_t e, std::string_view what) {
    return "Issue #" + std::to_string(e) + " " + std::string(what);
}

} // namespace

void recordVote(TProgram& app, Workstation& ws, std::uint16_t e, std::int16_t castValue) {
    // Read once, so that the check and the state change judge the vote by the same hour even if
    // the clock moves on between them.
    const std::string now = store::currentDateHour(ws.clock);
    const auto account = static_cast<std::uint16_t>(ws.currentUser.accountNumber);
    const store::ElectChange change = ws.elect.addVoterEntry(
        e, castValue, account,
        [&](store::IssueRecord& fresh) {
            store::followHour(fresh, now);
            store::countVote(fresh, castValue);
        },
        [&](const store::IssueRecord& fresh, store::AccountVotes mine) {
            // Judged on the fresh record and on the votes the account holds there, since both may
            // differ from what the window showed.
            return store::admitVote(fresh, mine, castValue, now);
        });
    if (change.done()) return;
    messageBox(app, "Your vote was not recorded. " + std::string(voteRefusal(change.status)),
               mfError | mfOKButton);
}

void settleShown(TProgram& app, Workstation& ws, std::uint16_t e, const IssueDisplayData& data,
                 store::RecordLock& mark) {
    // Leaves before the mark or the file is touched.
    if (data.choice == 0) return;
    // An exclusive hold of the issue is its author's while the invitations
    // go out; it ends when they are sent.
    if (!mark.held()) mark = ws.elect.markVisit(e, ws.elect.lockWait());
    if (!mark.held()) {
        messageBox(app,
                   issueTold(e, "was not settled: its author is still sending its invitations. "
                                "Please try again."),
                   mfWarning | mfOKButton);
        return;
    }
    const store::ElectChange change = ws.elect.settleIssue(e, data.choice, data.outcomeFocus);
    switch (change.status) {
    case store::Outcome::done:
        ws.issueCountText = std::to_string(change.activeCount);
        ws.redrawInfoPanel();
        // Passes the record as the cancel left it, not the copy the window showed.
        if (data.choice == store::verdictCanceled) noteCanceledVotes(app, ws, change.issue);
        return;
    case store::Outcome::settledMeanwhile:
        messageBox(app, issueTold(e, "was settled meanwhile at another workstation."),
                   mfWarning | mfOKButton);
        return;
    case store::Outcome::unchanged:
        return;
    default:
        messageBox(
            app, issueTold(e, "was not settled. ") + std::string(store::outcomeText(change.status)),
            mfError | mfOKButton);
    }
}

namespace {

// What the entries of issue e hold as votes now, for the edit's form to
// keep their meaning (the store checks again when the edit is stored);
// none when they could not be walked (told).
std::optional<store::HeldVotes> votesHeldNow(TProgram& app, Workstation& ws, std::uint16_t e) {
    store::HeldVotes held;
    // Reads the issue again instead of starting from the copy shown, so that entries added since
    // then are met too.
    const store::Outcome walked = ws.elect.forEachVoterEntry(
        ws.elect.readElectRecord(e),
        [&](std::size_t, const store::VoterEntry& entry) { held.hold(entry.value); });
    if (walked == store::Outcome::done) return held;
    messageBox(app, store::outcomeText(walked), mfError | mfOKButton);
    return std::nullopt;
}

// Writes what the form set onto issue e as the file holds it. The hours may
// have moved, either way: the state follows them, as a vote stores it.
store::ElectChange storeEdit(Workstation& ws, std::uint16_t e, const store::IssueRecord& edited) {
    const std::string now = store::currentDateHour(ws.clock);
    return ws.elect.updateIssue(e, [&](store::IssueRecord& fresh) {
        // The settings go in first, because followHour must judge by the hours the form may just
        // have changed.
        store::copyIssueFields(fresh, edited, store::IssueFields::settings);
        store::followHour(fresh, now);
    });
}

} // namespace

bool editShownIssue(TProgram& app, Workstation& ws, std::uint16_t e, store::IssueRecord& shown) {
    // A category beyond the texts, or one without a text, gives the form an empty string. With 5
    // texts, 0 to 4 are looked up and 5 is not.
    const auto& listText =
        shown.category < ws.categoryTexts.size() ? ws.categoryTexts[shown.category] : std::nullopt;
    const std::optional<store::HeldVotes> held = votesHeldNow(app, ws, e);
    if (!held) return true;
    // The form works on a copy, so leaving it without OK or failing to store keeps shown as it
    // was.
    store::IssueRecord edited = shown;
    if (editIssue(app, ws, listText.value_or(std::string()), *held, edited) != cmOK) return true;
    const store::ElectChange change = storeEdit(ws, e, edited);
    switch (change.status) {
    case store::Outcome::done:
        // Takes the stored record, which also holds what other workstations changed meanwhile.
        shown = change.issue;
        return true;
    case store::Outcome::settledMeanwhile:
        messageBox(app,
                   issueTold(e, "was settled meanwhile at another workstation: the edit "
                                "was not stored."),
                   mfWarning | mfOKButton);
        // The one answer that makes the caller leave the issue instead of showing it again.
        return false;
    default:
        messageBox(app,
                   "The edit was not stored. " + std::string(store::outcomeText(change.status)),
                   mfError | mfOKButton);
        return true;
    }
}
