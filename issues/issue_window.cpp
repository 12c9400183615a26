#include "issues/issue_window.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "issues/issue_window_live.h"
#include "issues/issue_window_texts.h"
#include "program/commands.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/elect_errors.h"
#include "store/history_edits.h"
#include "store/history_file.h"
#include "store/outcome_text.h"
#include "store/vote_rules.h"
#include "tv/button.h"
#include "tv/cluster.h"
#include "tv/dialog.h"
#include "tv/label.h"
#include "tv/list_viewer.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"
#include "tv/static_text.h"

namespace {

bool isSelection(const store::IssueRecord& issue) {
    return issue.kind == store::kindSelection;
}

// Brings the state up to the hour; answers whether the hour lies in the
// voting period (never for a settled issue).
bool followHour(store::IssueRecord& issue, const std::string& now) {
    store::followHour(issue, now);
    return !store::isSettled(issue) && store::inVotingPeriod(issue, now);
}

// Everything a showing decides before the window is built.
struct Showing {
    const store::IssueRecord& issue;
    const IssueTally& tally;
    ScanKind scanKind;
    bool votingOpen;
    bool selection;
    bool listBuilt;   // the outcome list: to vote for an outcome, or to pick the winner
    bool radiosShown; // to vote aye or nay, or to give the verdict
    bool tallyOffered;
    bool editOffered;
    bool remainingShown;           // the votes a selection voter has left
    bool editedAfterVotes = false; // the history records an edit after a vote
};

// Whether issue, its state following the hour (runShowing), is still to be
// voted on: neither settled nor past its voting period. Only then do the
// votes a voter has left mean anything.
bool votesAhead(const store::IssueRecord& issue) {
    const std::uint8_t state = store::issueState(issue);
    return state != store::stateClosed && state != store::stateSettled;
}

Showing decide(const store::IssueRecord& issue, const IssueTally& tally, ScanKind scanKind,
               bool votingOpen, std::int32_t account) {
    Showing s{issue, tally, scanKind, votingOpen, isSelection(issue), false, false,
              false, false, false,    false};
    // A window whose issue was settled meanwhile offers neither a vote nor
    // a settlement nor an edit.
    const bool referee = scanKind == ScanKind::referee && !store::isSettled(issue);
    s.editOffered = referee;
    s.remainingShown = s.selection && votesAhead(issue);
    s.listBuilt = s.selection && (votingOpen || referee);
    s.radiosShown =
        referee || (votingOpen && !s.selection && tally.myVotes == 0 && tally.myNays == 0);
    // A secret issue's voters are shown to account 0 only.
    s.tallyOffered =
        issue.entryCount > 0 && (account == 0 || (issue.flags & store::flagSecret) == 0);
    return s;
}

// A static text from the record: its bytes are drawn as their glyphs, with
// only the layout marks named here acting as such.
TStaticText* addText(TGroup& group, const TRect& r, std::string text, uchar marks = 0) {
    auto* view = addView<TStaticText>(group, r, std::move(text));
    view->marks = marks;
    return view;
}

struct IssueWindow {
    // Declared first, so that it outlives the list box that shows it.
    std::unique_ptr<TStringCollection> outcomeList;
    std::unique_ptr<TLiveDialog> dialog;
    TListBox* outcomes = nullptr;
    TRadioButtons* choices = nullptr;
};

std::unique_ptr<TStringCollection> buildOutcomeList(const Showing& s) {
    const std::uint16_t listed = issue_texts::listedOutcomes(s.issue);
    const int digits = issue_texts::outcomeDigits(listed);
    auto list = std::make_unique<TStringCollection>(listed + 1, 1);
    list->insert(std::string(issue_texts::noVoteRow));
    for (int j = 1; j <= listed; ++j)
        list->insert(issue_texts::outcomeRow(digits, j, s.tally.outcomeVotes[j]));
    return list;
}

// The name of the issue's category, or "category #n" when this workstation
// knows no category of that number (a damaged record, or one created
// elsewhere since the log-in).
std::string categoryShown(const Workstation& ws, std::size_t index) {
    if (index < ws.categoryTexts.size() && ws.categoryTexts[index]) {
        std::string name = issue_texts::categoryName(*ws.categoryTexts[index]);
        if (!name.empty()) return name;
    }
    return store::unknownCategoryName(index);
}

// The header rows, the question and its state, the counts.
void addIssueTexts(TDialog& d, const Showing& s, const Workstation& ws, int& r) {
    const store::IssueRecord& issue = s.issue;
    addText(d, TRect(4, 1, 74, 2),
            issue_texts::headerLine(issue, categoryShown(ws, issue.category),
                                    ws.accountName(issue.author)),
            tmCentre);
    if (s.editedAfterVotes)
        addText(d, TRect(4, 2, 74, 3), std::string(issue_texts::editedAfterVotesLine));
    addText(d, TRect(4, 3, 74, 4), issue_texts::periodLine(issue));
    addText(d, TRect(4, 4, 74, 5),
            issue_texts::settlementLine(issue, ws.accountName(issue.referee)));
    addText(d, TRect(4, 5, 74, 6), std::string(issue_texts::outcomeKindLine(issue)));
    addText(d, TRect(4, 7, 64, 11), store::issueText(issue), tmLineFeed)->options |= ofFramed;
    if (store::issueState(issue) == store::stateClosed) addText(d, TRect(30, 11, 36, 12), "Closed");
    if (store::isSettled(issue)) {
        const std::string verdict = issue_texts::verdictText(issue);
        addText(d, TRect(24, 11, 24 + static_cast<int>(verdict.size()), 12), verdict);
    }
    if (s.selection) {
        addText(d, TRect(4, r, 64, r + 2), issue_texts::votesEachLine(issue));
        r = 13;
        addText(d, TRect(4, r, 64, r + 2), std::string(issue_texts::selectLimitLine(issue)));
        r = 14;
    }
    r = r + 1;
    addText(d, TRect(4, r, 64, r + 2), issue_texts::countLine(issue, s.tally.pendingCount));
    r = r + 1;
}

// Inserts view into group, hidden unless shown; a hidden view never takes
// the focus on the way in.
template <class View> View* addHidable(TGroup& group, std::unique_ptr<View> view, bool shown) {
    if (!shown) view->hide();
    group.insert(view.get());
    return view.release();
}

void addControls(IssueWindow& w, const Showing& s, int r) {
    TDialog& d = *w.dialog;
    TScrollBar* bar = d.standardScrollBar(sbVertical | sbHandleKeyboard);
    w.outcomes = addHidable(
        d, std::make_unique<TListBox>(TRect(48, r - 2, 59, r + 5), ushort{1}, bar), s.listBuilt);
    if (s.listBuilt) {
        w.outcomeList = buildOutcomeList(s);
        addView<TLabel>(d, TRect(47, r - 3, 61, r - 2), "Choice #Votes", w.outcomes);
    }

    w.choices = addHidable(
        d,
        std::make_unique<TRadioButtons>(
            TRect(63, 16, 76, 20), std::vector<std::string>{"~S~kip", "~Y~es", "~N~o", "~C~ancel"}),
        s.radiosShown);
    if (s.radiosShown)
        addText(d, TRect(68, 15, 77, 16), s.scanKind == ScanKind::referee ? "Settle" : "Vote");

    if (s.remainingShown)
        addText(d, TRect(4, r, 34, r + 1), issue_texts::remainingLine(s.issue, s.tally.myVotes));
    if (!s.selection && s.tally.myVotes != 0)
        addView<TLabel>(d, TRect(3, r, 34, r + 1), "You have voted `Aye'.", w.choices);
    if (!s.selection && s.tally.myNays != 0)
        addView<TLabel>(d, TRect(3, r + 2, 34, r + 3), "You have voted `Nay'.", w.choices);

    if (s.editOffered) addView<TButton>(d, TRect(67, 13, 76, 15), "~E~dit", cmIssueEdit, bfNormal);
    if (s.scanKind == ScanKind::preview)
        addView<TButton>(d, TRect(67, 13, 76, 15), "~C~ancel", cmCancel, bfNormal);
    if (s.tallyOffered) addView<TButton>(d, TRect(67, 7, 76, 9), "~T~ally", cmIssueTally, bfNormal);
    auto* next = addView<TButton>(d, TRect(67, 10, 76, 12), "~N~ext", cmOK, bfDefault);

    // The focus starts where the viewer acts, else on Next, so that Enter
    // always goes on to the next issue.
    if (s.listBuilt)
        w.outcomes->select();
    else if (s.radiosShown)
        w.choices->select();
    else
        next->select();
}

IssueWindow buildWindow(const Showing& s, const Workstation& ws) {
    IssueWindow w;
    w.dialog = std::make_unique<TLiveDialog>(TRect(1, 1, 79, 23), "Display an Issue");
    w.dialog->helpCtx = hcDisplayIssue;
    int r = 12;
    addIssueTexts(*w.dialog, s, ws, r);
    addControls(w, s, r);
    return w;
}

void putControls(IssueWindow& w, const IssueDisplayData& data) {
    w.outcomes->newList(data.outcomeList);
    w.outcomes->focusItemNum(data.outcomeFocus);
    w.choices->setData(&data.choice);
}

void takeControls(IssueWindow& w, IssueDisplayData& data) {
    data.outcomeFocus =
        static_cast<std::uint16_t>(w.outcomes->focused < 0 ? 0 : w.outcomes->focused);
    w.choices->getData(&data.choice);
}

// The vote the viewer's controls hold: the outcome focused in the list, or
// the aye or nay of the radio buttons; none for " NO VOTE", Skip, Cancel.
std::optional<std::int16_t> chosenVote(const Showing& s, const IssueDisplayData& data) {
    if (s.selection) {
        if (data.outcomeFocus == 0) return std::nullopt;
        return static_cast<std::int16_t>(data.outcomeFocus);
    }
    if (data.choice == 1) return std::int16_t{1};
    if (data.choice == 2) return std::int16_t{-1};
    return std::nullopt;
}

std::string_view refusalText(store::Outcome status) {
    if (status == store::Outcome::noVotesLeft) return "Sorry, you've no more votes.";
    return store::outcomeText(status);
}

} // namespace

namespace {

// One build of the window, run until the viewer leaves it or it must be
// built again (cmShowAgain): the issue changed in the file (follow says so),
// or the hour turned.
ushort runShowing(TProgram& app, Workstation& ws, ScanKind scanKind, store::IssueRecord& issue,
                  IssueShowing& shown, const IssueFollow& follow,
                  std::optional<ViewerPlace>& place) {
    IssueDisplayData& data = shown.data;
    const std::string now = store::currentDateHour(ws.clock);
    bool votingOpen = followHour(issue, now);
    if (scanKind == ScanKind::preview) {
        ws.tally.myVotes = ws.tally.myNays = ws.tally.pendingCount = 0;
    }
    if (scanKind == ScanKind::preview || scanKind == ScanKind::settled ||
        scanKind == ScanKind::referee)
        votingOpen = false;

    Showing s = decide(issue, ws.tally, scanKind, votingOpen, ws.currentUser.accountNumber);
    // Read once a showing: a new build follows every change of the issue.
    s.editedAfterVotes = issue.entryCount > 0 &&
                         store::editedAfterVotes(store::historyPathBeside(ws.paths.electsPath),
                                                 issue.issueNumber, ws.fileOptions);
    IssueWindow w = buildDialog([&] { return buildWindow(s, ws); });
    data.outcomeList = w.outcomeList.get();
    struct Release {
        IssueDisplayData& data;
        ~Release() { data.outcomeList = nullptr; }
    } release{data};
    w.dialog->onIdle = [&] {
        const bool changed = follow && follow(issue);
        if (changed || store::currentDateHour(ws.clock) != now) w.dialog->endModal(cmShowAgain);
    };

    for (;;) {
        putControls(w, data);
        if (place) restorePlace(*w.dialog, w.outcomes, *place);
        const ushort command = runDialog(app, *w.dialog);
        if (command == cmShowAgain) {
            takeControls(w, data);
            place = placeOf(*w.dialog, w.outcomes);
            return command;
        }
        if (command != cmOK) return command;
        takeControls(w, data);
        if (!votingOpen) return cmOK;
        const std::optional<std::int16_t> vote = chosenVote(s, data);
        if (!vote) return cmOK;
        const store::Outcome admitted = store::admitVote(
            issue, store::AccountVotes{ws.tally.myVotes, ws.tally.myNays}, *vote, now);
        if (admitted != store::Outcome::done) {
            messageBox(app, refusalText(admitted), mfError | mfOKButton);
            continue;
        }
        shown.castValue = *vote;
        return cmVoteCast;
    }
}

} // namespace

ushort displayIssue(TProgram& app, Workstation& ws, ScanKind scanKind, store::IssueRecord& issue,
                    IssueShowing& shown, const IssueFollow& follow) {
    shown.data = IssueDisplayData{};
    std::optional<ViewerPlace> place;
    for (;;) {
        const ushort command = runShowing(app, ws, scanKind, issue, shown, follow, place);
        if (command != cmShowAgain) return command;
    }
}
