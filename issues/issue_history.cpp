/*
 * Shows an issue's history as a scrolling list in a dialog. The rows are read once, before the
 * dialog is built, and the list asks them for a line's text whenever it draws one, so the window
 * shows the history as it was on opening.
 */
#include "issues/issue_history.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "issues/issue_history_rows.h"
#include "program/dialog_build.h"
#include "program/workstation.h"
#include "tv/button.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"

namespace {

// The rows, each made as it is drawn.
class HistoryList : public TListViewer {
  public:
    HistoryList(const TRect& bounds, TScrollBar* bar, const IssueHistoryRows& rows)
        : TListViewer(bounds, 1, nullptr, bar), rows_(rows) {
        setRange(static_cast<ccIndex>(std::min<std::size_t>(rows.size(), INT_MAX)));
    }
    // A negative item is turned away before the cast, which would make it a huge index; longer
    // texts are cut to the room the viewer gives.
    std::string getText(ccIndex item, int maxLen) override {
        if (item < 0 || maxLen <= 0) return {};
        std::string text = rows_.text(static_cast<std::size_t>(item));
        if (text.size() > static_cast<std::size_t>(maxLen))
            text.resize(static_cast<std::size_t>(maxLen));
        return text;
    }

  private:
    const IssueHistoryRows& rows_;
};

std::unique_ptr<TDialog> buildHistory(const store::IssueRecord& issue,
                                      const IssueHistoryRows& rows) {
    auto d = std::make_unique<TDialog>(TRect(1, 1, 79, 22),
                                       "History of issue " + std::to_string(issue.issueNumber));
    TScrollBar* bar = d->standardScrollBar(sbVertical | sbHandleKeyboard);
    auto* list = addView<HistoryList>(*d, TRect(1, 1, 76, 17), bar, rows);
    addView<TButton>(*d, TRect(34, 18, 44, 20), "~N~ext", cmOK, bfDefault);
    list->select(); // the arrows scroll the lines at once
    return d;
}

} // namespace

unsigned short showIssueHistory(TProgram& app, Workstation& ws, const store::IssueRecord& issue) {
    // The list keeps only a reference to rows, so rows is declared before the dialog and is
    // destroyed after it.
    const IssueHistoryRows rows = readIssueHistory(ws, issue);
    const std::unique_ptr<TDialog> d = buildDialog([&] { return buildHistory(issue, rows); });
    return runDialog(app, *d);
}
