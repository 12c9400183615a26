#include "issues/issue_history.h"

#include <charconv>
#include <memory>
#include <system_error>

#include "program/dialog_build.h"
#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/history_file.h"
#include "store/history_issue.h"
#include "store/store_error.h"
#include "tv/button.h"
#include "tv/collections.h"
#include "tv/dialog.h"
#include "tv/list_viewer.h"
#include "tv/program.h"
#include "tv/scroll_bar.h"

namespace {

constexpr std::size_t lineWidth = 72;

std::string cut(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > lineWidth) text.resize(lineWidth);
    return text;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// A field's text as the user knows it: the referee and the category by
// name where the history gives their numbers.
std::string fieldText(const Workstation& ws, store::HistoryField field, const std::string& text) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > 65535)
        return text;
    if (field == store::HistoryField::referee)
        return ws.accountName(static_cast<std::int32_t>(number));
    if (field == store::HistoryField::category) {
        if (number < ws.categoryTexts.size() && ws.categoryTexts[number]) {
            // The list text is the name padded to its column, then the index.
            const std::string& listText = *ws.categoryTexts[number];
            const std::string name = listText.substr(0, store::categoryNameWidth);
            return name.substr(0, name.find_last_not_of(' ') + 1);
        }
        return store::unknownCategoryName(number);
    }
    return text;
}

// The event's own lines: its heading, then its detail.
std::vector<std::string> eventLines(const Workstation& ws, const store::HistoryEntry& entry,
                                    bool voters) {
    const store::HistoryEvent& e = entry.event;
    const bool vote = e.kind == store::HistoryKind::vote;
    const bool named = !vote || voters;
    std::string who =
        named && e.account != store::historyNoAccount ? ws.accountName(e.account) : "";
    std::string kind(store::historyKindName(e.kind));
    std::vector<std::string> details;
    if (vote) {
        if (const std::optional<store::VoteBody> body = store::decodeVote(e.body)) {
            if (body->value == 0) kind = "invitation";
            std::string detail = "    value " + std::to_string(body->value);
            if (voters) detail += ", for " + ws.accountName(body->account);
            details.push_back(detail);
        }
    } else if (const std::optional<store::SubjectChanges> body =
                   store::decodeSubjectChanges(e.body)) {
        const bool edit = e.kind == store::HistoryKind::issueEdited;
        for (const store::FieldChange& change : body->changes) {
            const std::string field(store::historyFieldName(change.field));
            if (edit) {
                details.push_back(
                    cut("    " + field + " was: " + fieldText(ws, change.field, change.before)));
                details.push_back(
                    cut("    " + field + " now: " + fieldText(ws, change.field, change.after)));
            } else {
                details.push_back(
                    cut("    " + field + ": " + fieldText(ws, change.field, change.after)));
            }
        }
    }
    std::vector<std::string> lines{
        cut(padded(store::minuteText(e.minute), 18) + padded(who, 26) + kind)};
    lines.insert(lines.end(), details.begin(), details.end());
    return lines;
}

std::unique_ptr<TDialog> buildHistory(const store::IssueRecord& issue, TCollection& lines) {
    auto d = std::make_unique<TDialog>(TRect(1, 1, 79, 22),
                                       "History of issue " + std::to_string(issue.issueNumber));
    TScrollBar* bar = d->standardScrollBar(sbVertical | sbHandleKeyboard);
    auto* list = addView<TListBox>(*d, TRect(1, 1, 76, 17), ushort{1}, bar);
    list->newList(&lines);
    addView<TButton>(*d, TRect(34, 18, 44, 20), "~N~ext", cmOK, bfDefault);
    list->select(); // the arrows scroll the lines at once
    return d;
}

} // namespace

std::vector<std::string> issueHistoryLines(const Workstation& ws,
                                           const std::vector<store::HistoryEntry>& entries,
                                           const store::IssueRecord& issue, bool voters) {
    std::vector<std::string> lines;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (store::issueOfEvent(entry->event) != issue.issueNumber) continue;
        // An issue number is used again once its issue is gone: its history
        // ends, going back, at the issue's creation.
        const std::vector<std::string> own = eventLines(ws, *entry, voters);
        lines.insert(lines.end(), own.begin(), own.end());
        if (entry->event.kind == store::HistoryKind::issueCreated) break;
    }
    return lines;
}

std::vector<std::string> readIssueHistory(const Workstation& ws, const store::IssueRecord& issue) {
    try {
        const std::vector<store::HistoryEntry> events = store::readIssueEvents(
            store::historyPathBeside(ws.paths.electsPath), issue.issueNumber, ws.fileOptions);
        const bool voters =
            (issue.flags & store::flagSecret) == 0 || ws.currentUser.accountNumber == 0;
        std::vector<std::string> lines = issueHistoryLines(ws, events, issue, voters);
        if (lines.empty()) lines.emplace_back("No change of this issue is recorded.");
        return lines;
    } catch (const store::StoreError& e) {
        return {cut(e.what())};
    }
}

unsigned short showIssueHistory(TProgram& app, Workstation& ws, const store::IssueRecord& issue) {
    TCollection lines(64, 64);
    for (const std::string& line : readIssueHistory(ws, issue))
        lines.insert(line);
    const std::unique_ptr<TDialog> d = buildDialog([&] { return buildHistory(issue, lines); });
    return runDialog(app, *d);
}
