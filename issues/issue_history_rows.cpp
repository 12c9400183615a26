/*
 * Turns the recorded events of an issue into the lines of a list. readIssueHistory reads the
 * events and settles whether votes may be named; the constructor then lays out one heading row per
 * event and its detail rows, as pairs of event and line number. The words are made only when text
 * is asked for a row, by decoding that event again. When there is nothing to list, a single note
 * takes the place of the rows.
 */
#include "issues/issue_history_rows.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "program/workstation.h"
#include "store/categories_file.h"
#include "store/elect_records.h"
#include "store/history_file.h"
#include "store/history_issue.h"
#include "store/store_error.h"

namespace {

constexpr std::size_t lineWidth = 72;

std::string cut(std::string text) {
    // Line breaks inside a text, such as those of a question, become blanks so that each row stays
    // a single line.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > lineWidth) text.resize(lineWidth);
    return text;
}

std::string padded(std::string text, std::size_t width) {
    // Never shortens: a text wider than its column is kept whole and pushes what follows to the
    // right.
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The issue's state in words, where the history keeps its number.
std::string stateText(unsigned state, const std::string& text) {
    switch (state) {
    case store::stateNotOpen:
        return "not open yet";
    case store::stateOpen:
        return "open";
    case store::stateClosed:
        return "closed";
    case store::stateSettled:
        return "settled";
    default:
        return text;
    }
}

// A field's text as the user knows it: the referee and the category by
// name and the state in words where the history gives their numbers.
std::string fieldText(const Workstation& ws, store::HistoryField field, const std::string& text) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Only a text that is a number from end to end, up to 65535, is put into words. An empty text,
    // "12a" or "70000" is shown as recorded.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > 65535)
        return text;
    if (field == store::HistoryField::state) return stateText(number, text);
    if (field == store::HistoryField::referee)
        return ws.accountName(static_cast<std::int32_t>(number));
    if (field == store::HistoryField::category) {
        if (number < ws.categoryTexts.size() && ws.categoryTexts[number]) {
            // The list text is the name padded to its column, then the index.
            const std::string& listText = *ws.categoryTexts[number];
            const std::string name = listText.substr(0, store::categoryNameWidth);
            // Drops the padding: "Roads   " gives "Roads". For a name of blanks only,
            // find_last_not_of answers npos, which plus 1 wraps to 0 and gives an empty text.
            return name.substr(0, name.find_last_not_of(' ') + 1);
        }
        return store::unknownCategoryName(number);
    }
    return text;
}

bool isEdit(const store::HistoryEvent& e) {
    return e.kind == store::HistoryKind::issueEdited;
}

// The event's detail lines: a vote's value, or its fields changed (an
// edit's old and new text apart).
std::vector<std::string> detailLines(const Workstation& ws, const store::HistoryEvent& e,
                                     bool voters) {
    std::vector<std::string> details;
    if (e.kind == store::HistoryKind::vote) {
        // A body that cannot be decoded gives no detail line, so the event shows its heading
        // alone.
        if (const std::optional<store::VoteBody> body = store::decodeVote(e.body)) {
            std::string detail = "    value " + std::to_string(body->value);
            if (voters) detail += ", for " + ws.accountName(body->account);
            details.push_back(detail);
        }
    } else if (const std::optional<store::SubjectChanges> body =
                   store::decodeSubjectChanges(e.body)) {
        for (const store::FieldChange& change : body->changes) {
            const std::string field(store::historyFieldName(change.field));
            // An edit takes two lines for each field, the old text and then the new; other events
            // show only the text after the change.
            if (isEdit(e)) {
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
    return details;
}

// As many as detailLines gives, without making them.
std::size_t detailCount(const store::HistoryEvent& e) {
    if (e.kind == store::HistoryKind::vote) return store::decodeVote(e.body) ? 1 : 0;
    const std::optional<store::SubjectChanges> body = store::decodeSubjectChanges(e.body);
    return body ? body->changes.size() * (isEdit(e) ? 2 : 1) : 0;
}

// The event's time, its account (a vote's only where the votes are named)
// and its kind.
std::string heading(const Workstation& ws, const store::HistoryEvent& e, bool voters) {
    const bool vote = e.kind == store::HistoryKind::vote;
    const bool named = !vote || voters;
    const std::string who =
        named && e.account != store::historyNoAccount ? ws.accountName(e.account) : "";
    std::string kind(store::historyKindName(e.kind));
    if (vote) {
        // A vote event of value 0 is headed as an invitation, whether or not the voter may be
        // named.
        const std::optional<store::VoteBody> body = store::decodeVote(e.body);
        if (body && body->value == 0) kind = "invitation";
    }
    return cut(padded(store::minuteText(e.minute), 18) + padded(who, 26) + kind);
}

} // namespace

IssueHistoryRows::IssueHistoryRows(const Workstation& ws, std::vector<store::HistoryEntry> events,
                                   bool voters)
    : ws_(&ws), events_(std::move(events)), voters_(voters) {
    // Must come before the loop, because the rows keep indexes into events_ as it stands after the
    // reversal. If the first event has two detail lines, the rows begin (0,0), (0,1), (0,2), and
    // the next event starts at (1,0).
    std::reverse(events_.begin(), events_.end());
    for (std::uint32_t n = 0; n < events_.size(); ++n) {
        const std::size_t lines = 1 + detailCount(events_[n].event);
        for (std::uint32_t line = 0; line < lines; ++line)
            rows_.push_back(Row{n, line});
    }
}

IssueHistoryRows::IssueHistoryRows(std::string note) : note_(cut(std::move(note))) {}

std::string IssueHistoryRows::text(std::size_t n) const {
    // The note is looked at first: an object made from a note was given no workstation and no
    // events, so the code below must not be reached for it.
    if (!note_.empty()) return n == 0 ? note_ : std::string();
    if (n >= rows_.size()) return {};
    const Row row = rows_[n];
    const store::HistoryEvent& e = events_[row.event].event;
    if (row.line == 0) return heading(*ws_, e, voters_);
    std::vector<std::string> details = detailLines(*ws_, e, voters_);
    return row.line <= details.size() ? std::move(details[row.line - 1]) : std::string();
}

IssueHistoryRows readIssueHistory(const Workstation& ws, const store::IssueRecord& issue) {
    try {
        std::vector<store::HistoryEntry> events = store::readIssueEvents(
            store::historyPathBeside(ws.paths.electsPath), issue.issueNumber, ws.fileOptions);
        if (events.empty()) return IssueHistoryRows("No change of this issue is recorded.");
        // Decided once for all rows: the votes of a secret issue are named only to account 0,
        // those of other issues to every account that gets here.
        const bool voters =
            (issue.flags & store::flagSecret) == 0 || ws.currentUser.accountNumber == 0;
        return IssueHistoryRows(ws, std::move(events), voters);
    } catch (const store::StoreError& e) {
        // A failed read becomes the note, so the caller gets rows to show in either case and needs
        // no error path of its own.
        return IssueHistoryRows(e.what());
    }
}
