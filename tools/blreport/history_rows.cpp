/*
 * Turns history entries into report rows. For each entry rowOf builds the complete row,
 * historyRows drops it if another issue was asked for, and keepPrivate then clears what the viewer
 * may not see. Since that clearing works on the finished row, a field added to rowOf that could
 * reveal something needs its line in keepPrivate too.
 */
#include "tools/blreport/history_rows.h"

#include <algorithm>
#include <charconv>

#include "store/history_issue.h"

namespace report {

namespace {

// The text of a field as a reader knows it: names for the accounts and
// categories the files give by number, the files' CP437 as UTF-8.
std::string fieldText(const ReportData& data, store::HistoryField field, const std::string& text) {
    // Empty must stay empty, as changeLine takes an empty old text to mean that there was none.
    if (text.empty()) return text;
    unsigned number = 0;
    // The bound protects the casts below: 70000 cut to 16 bits would be 4464 and name the wrong
    // account or category. Larger numbers are shown as text instead.
    const bool numeric =
        std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc() &&
        number <= 65535;
    switch (field) {
    case store::HistoryField::referee:
        return numeric ? data.nameOf(static_cast<std::uint16_t>(number)) : utf8Of(text);
    case store::HistoryField::category:
        return numeric ? data.categoryOf(static_cast<std::uint16_t>(number)) : utf8Of(text);
    default:
        return utf8Of(text);
    }
}

// A body that cannot be decoded gives no changes; its row is still printed with the rest of its
// fields.
std::vector<ChangeText> changesOf(const ReportData& data, const store::HistoryEvent& event) {
    std::vector<ChangeText> out;
    const std::optional<store::SubjectChanges> body = store::decodeSubjectChanges(event.body);
    if (!body) return out;
    for (const store::FieldChange& change : body->changes)
        out.push_back({std::string(store::historyFieldName(change.field)),
                       fieldText(data, change.field, change.before),
                       fieldText(data, change.field, change.after)});
    return out;
}

bool known(const ReportData& data, std::uint16_t n) {
    const std::vector<std::uint16_t> issues = data.issues();
    return std::find(issues.begin(), issues.end(), n) != issues.end();
}

HistoryRow rowOf(const store::HistoryEntry& entry, const ReportData& data) {
    const store::HistoryEvent& e = entry.event;
    HistoryRow row;
    row.sequence = entry.sequence;
    row.time = store::minuteText(e.minute);
    if (e.account != store::historyNoAccount) row.account = data.nameOf(e.account);
    row.event = std::string(store::historyKindName(e.kind));
    row.issue = store::issueOfEvent(e);
    if (e.kind == store::HistoryKind::vote) {
        // A vote that cannot be decoded keeps its event name and leaves voter and value empty. A
        // decoded value of 0 is an invitation, so the event is renamed.
        if (const std::optional<store::VoteBody> vote = store::decodeVote(e.body)) {
            row.voter = data.nameOf(vote->account);
            row.value = vote->value;
            if (vote->value == 0) row.event = "invitation";
        }
    } else if (e.kind != store::HistoryKind::start && e.kind != store::HistoryKind::recovered &&
               e.kind != store::HistoryKind::passwordChanged) {
        row.changes = changesOf(data, e);
    }
    return row;
}

// What of row viewer may not see is cleared.
void keepPrivate(HistoryRow& row, const ReportData& data, const Viewer& viewer) {
    if (!row.issue) return;
    // seesIssue and seesVoters are asked only about issues the files still hold.
    const bool held = known(data, *row.issue);
    const bool whole = held ? seesIssue(data, *row.issue, viewer) : viewer.account == 0;
    const bool voters = held ? seesVoters(data, *row.issue, viewer) : viewer.account == 0;
    if (!whole) row.changes.clear();
    // Only a decoded vote or invitation has a value, 0 included, so on a secret issue an edit
    // keeps its account while a vote loses it. Both names go, as either could tell who voted; the
    // value stays.
    if (!whole || (row.value && !voters)) {
        row.account.clear();
        row.voter.clear();
    }
}

} // namespace

std::vector<HistoryRow> historyRows(const std::vector<store::HistoryEntry>& entries,
                                    const ReportData& data, const Viewer& viewer,
                                    std::optional<std::uint16_t> n) {
    std::vector<HistoryRow> rows;
    for (const store::HistoryEntry& entry : entries) {
        HistoryRow row = rowOf(entry, data);
        // A row without an issue never equals a given n, so it is dropped as well.
        if (n && row.issue != n) continue;
        keepPrivate(row, data, viewer);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A text that was removed leaves nothing after the arrow: "Old?" changed to empty gives "question:
// Old? → ".
std::string changeLine(const ChangeText& change) {
    if (change.before.empty()) return change.field + ": " + change.after;
    return change.field + ": " + change.before + " \u2192 " + change.after;
}

} // namespace report
