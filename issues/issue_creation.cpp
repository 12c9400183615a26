#include "issues/issue_creation.h"

#include <optional>
#include <string>

#include "accounts/voter_select.h"
#include "issues/category_select.h"
#include "issues/elect_step.h"
#include "issues/issue_form.h"
#include "issues/issue_invitations.h"
#include "issues/issue_window.h"
#include "issues/pool_size_dialog.h"
#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/elect_file.h"
#include "store/note_record.h"
#include "store/vote_rules.h"
#include "store/voter_line.h"
#include "tv/program.h"

namespace {

enum class ChainMode { create, edit };

// What the form shows for a category this workstation has no text for.
std::string categoryHeading(const std::string& listText, std::uint16_t category) {
    if (!listText.empty()) return listText;
    return store::unknownCategoryName(category);
}

IssueFormData formOf(const store::IssueRecord& issue) {
    IssueFormData form;
    setFormText(form, store::issueText(issue));
    form.access =
        static_cast<std::uint16_t>(((issue.flags & store::flagPrivate) ? accessPrivate : 0) |
                                   ((issue.flags & store::flagSecret) ? accessSecret : 0));
    form.type = issue.kind;
    form.start = issue.startHour;
    form.end = issue.endHour;
    form.settlement = issue.settleHour;
    return form;
}

IssueFormData newForm(const std::string& now) {
    IssueFormData form;
    store::setDateHour(form.start, now);
    store::setDateHour(form.end, now);
    store::setDateHour(form.settlement, now);
    return form;
}

// The editor ends its lines with a carriage return and a line feed; the
// issue keeps a blank for the carriage return.
std::string storedText(const IssueFormData& form) {
    std::string text = formText(form);
    for (char& c : text)
        if (c == '\r') c = ' ';
    return text;
}

void applyForm(store::IssueRecord& issue, const IssueFormData& form, std::uint16_t referee,
               std::uint16_t outcomeCount) {
    issue.kind = form.type;
    issue.referee = referee;
    std::uint8_t flags = issue.flags & ~(store::flagPrivate | store::flagSecret);
    if (form.access & accessSecret) flags |= store::flagSecret;
    if (form.access & accessPrivate) flags |= store::flagPrivate;
    issue.flags = flags;
    issue.outcomeCount = outcomeCount;
    issue.winningOutcome = 1;
    issue.startHour = form.start;
    issue.endHour = form.end;
    issue.settleHour = form.settlement;
    store::setIssueText(issue, storedText(form));
}

// The chain that creation and the referee's edit share: the form, the
// referee and, for a selection issue, the pool size, all applied to issue
// (a new issue's record, or a copy of the issue edited, whose entries hold
// held). Answers cmOK when the chain went through, cmCancel when the user
// left it (issue then half-prepared, to be thrown away).
ushort prepareIssue(TProgram& app, Workstation& ws, ChainMode mode, const IssueFormHeading& heading,
                    const store::HeldVotes& held, store::IssueRecord& issue) {
    const bool creating = mode == ChainMode::create;
    IssueFormBounds bounds;
    if (creating) bounds.now = store::currentDateHour(ws.clock);
    bounds.keptType = store::keptKind(issue, held);
    const std::uint16_t fewest = store::fewestOutcomes(issue, held);
    IssueFormData form = creating ? newForm(*bounds.now) : formOf(issue);
    const std::uint16_t outcomeCount = creating ? std::uint16_t{1} : issue.outcomeCount.get();
    const std::uint16_t votesPerVoter = creating ? std::uint16_t{1} : issue.votesPerVoter.get();

    if (runIssueForm(app, heading, form, bounds) != cmOK) return cmCancel;
    if (selectVoter(app, ws, voterRefereeMode, "Select a Referee") != cmOK) return cmCancel;
    const std::optional<std::int32_t> referee = store::accountNumberOf(ws.chosenVoterLine);
    if (!referee) return cmCancel;

    applyForm(issue, form, static_cast<std::uint16_t>(*referee), outcomeCount);
    if (issue.kind == store::kindSelection) {
        PoolSize pool{outcomeCount, votesPerVoter};
        if (runPoolSizeDialog(app, pool, fewest) != cmOK) return cmCancel;
        issue.outcomeCount = pool.outcomeCount;
        issue.votesPerVoter = pool.votesPerVoter;
    }
    return cmOK;
}

// Previews draft and stores it, its state brought up to the hour by the
// preview, once the user goes on from the preview; a busy header lock shows
// the preview again. Answers the stored issue, held by hold, or none when
// the user canceled or storing failed (told).
std::optional<store::IssueRecord> previewAndStore(TProgram& app, Workstation& ws,
                                                  const store::IssueRecord& draft,
                                                  store::RecordLock& hold) {
    for (;;) {
        store::IssueRecord previewed = draft;
        IssueShowing shown;
        if (displayIssue(app, ws, ScanKind::preview, previewed, shown) != cmOK) return std::nullopt;
        const std::optional<store::ElectChange> linked =
            electStep(app, [&] { return ws.elect.linkNewIssue(previewed, &hold); });
        if (!linked) return std::nullopt;
        if (linked->done()) {
            ws.issueCountText = std::to_string(linked->activeCount);
            ws.redrawInfoPanel();
            return linked->issue;
        }
        if (linked->status != store::Outcome::busy) return std::nullopt;
    }
}

} // namespace

void createIssue(TProgram& app, Workstation& ws) {
    const int chosen = selectCategory(app, ws, CategoryMode::create);
    if (chosen < 1) return;
    const auto category = static_cast<std::uint16_t>(chosen - 1);

    store::IssueRecord issue{}; // all zero
    issue.author = static_cast<std::uint16_t>(ws.currentUser.accountNumber);
    issue.category = category;
    const IssueFormHeading heading{
        ws.currentUser.name,
        categoryHeading(ws.categoryTexts[category].value_or(std::string()), category)};
    if (prepareIssue(app, ws, ChainMode::create, heading, {}, issue) != cmOK) return;

    // The author's hold, from before the issue can be found: a referee's
    // browse shows it but cannot settle it before the invitations are out.
    store::RecordLock hold;
    const std::optional<store::IssueRecord> stored = previewAndStore(app, ws, issue, hold);
    if (!stored) return;
    notifyAccount(app, ws, stored->settleHour, stored->referee, store::noteReferee);
    sendInvitations(app, ws, *stored);
}

ushort editIssue(TProgram& app, Workstation& ws, const std::string& categoryText,
                 const store::HeldVotes& held, store::IssueRecord& issue) {
    store::IssueRecord draft = issue;
    const IssueFormHeading heading{ws.accountName(draft.author),
                                   categoryHeading(categoryText, draft.category)};
    if (prepareIssue(app, ws, ChainMode::edit, heading, held, draft) != cmOK) return cmCancel;
    issue = draft;
    return cmOK;
}
