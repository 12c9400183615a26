/*
 * Prints finished history rows as CSV or JSON. What the viewer may not see has been cleared from
 * the rows before they arrive, so the writers print whatever is left. Both give the same fields in
 * the same order, but CSV flattens the changes into one cell through changeLine, while JSON keeps
 * an object for each.
 */
#include "tools/blreport/history_output.h"

#include <string>

#include "tools/blreport/csv_output.h"
#include "tools/blreport/json_output.h"

namespace report {

namespace {

// An empty text marks the first change; the test holds because changeLine returns at least a colon
// and a space.
std::string changesLine(const std::vector<ChangeText>& changes) {
    std::string text;
    for (const ChangeText& change : changes)
        text += (text.empty() ? "" : "; ") + changeLine(change);
    return text;
}

// A template because the issue and the value have different integer types. A value of 0, an
// invitation's, prints as 0 and not as null.
template <typename T> std::string jsonNumber(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "null";
}

// Null stands both for a name the record lacks and for one cleared from the viewer's sight.
std::string jsonText(const std::string& text) {
    return text.empty() ? "null" : jsonString(text);
}

std::string jsonChanges(const std::vector<ChangeText>& changes) {
    std::string out = "[";
    for (std::size_t i = 0; i < changes.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"field\": " + jsonString(changes[i].field) +
               ", \"old\": " + jsonString(changes[i].before) +
               ", \"new\": " + jsonString(changes[i].after) + "}";
    return out + "]";
}

} // namespace

void writeHistoryCsv(std::ostream& out, const std::vector<HistoryRow>& rows) {
    out << "sequence,time,account,event,issue,voter,value,changes\n";
    for (const HistoryRow& r : rows) {
        out << r.sequence << ',' << r.time << ',' << csvField(r.account) << ',' << r.event << ','
            << (r.issue ? std::to_string(*r.issue) : "") << ',' << csvField(r.voter) << ','
            << (r.value ? std::to_string(*r.value) : "") << ',' << csvField(changesLine(r.changes))
            << '\n';
    }
}

void writeHistoryJson(std::ostream& out, const std::vector<HistoryRow>& rows) {
    out << "{\n  \"history\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        out << (i ? ",\n" : "\n") << "    {\"sequence\": " << r.sequence
            << ", \"time\": " << jsonString(r.time) << ", \"account\": " << jsonText(r.account)
            << ", \"event\": " << jsonString(r.event) << ", \"issue\": " << jsonNumber(r.issue)
            << ",\n     \"voter\": " << jsonText(r.voter) << ", \"value\": " << jsonNumber(r.value)
            << ", \"changes\": " << jsonChanges(r.changes) << "}";
    }
    // Without rows the bracket closes on its own line, giving "history": [].
    out << (rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace report
