/*
 * Prints issue rows as CSV. writeCsv lists the columns twice, in the header and in the row, so a
 * column added to one needs its twin at the same place in the other. Free text passes through
 * csvField; the other cells go out bare and must hold no comma, quote or line break.
 */
#include "tools/blreport/csv_output.h"

#include <string>
#include <string_view>

namespace report {

// For example, the text Yes, "now" becomes "Yes, ""now""", and text without special characters
// comes back unchanged.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

namespace {

std::string field(std::string_view text) {
    return csvField(text);
}

// An absent value gives an empty cell and a zero gives 0, so a selection's missing ayes differ
// from none cast.
std::string number(const std::optional<int>& value) {
    return value ? std::to_string(*value) : "";
}

std::string outcomeVotes(const std::vector<int>& votes) {
    std::string text;
    for (const int v : votes)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

} // namespace

void writeCsv(std::ostream& out, const std::vector<IssueRow>& rows) {
    out << "number,category,author,referee,kind,access,start,end,settlement,state,verdict,"
           "winning_outcome,ayes,nays,pending,outcome_votes,question\n";
    for (const IssueRow& r : rows) {
        out << r.number << ',' << field(r.category) << ',' << field(r.author) << ','
            << field(r.referee) << ',' << r.kind << ',' << r.access << ',' << r.start << ','
            << r.end << ',' << r.settlement << ',' << r.state << ',' << r.verdict << ','
            << number(r.winningOutcome) << ',' << number(r.ayes) << ',' << number(r.nays) << ','
            << r.pending << ',' << outcomeVotes(r.outcomeVotes) << ',' << field(r.question) << '\n';
    }
}

} // namespace report
