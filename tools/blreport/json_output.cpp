/*
 * Prints issue rows as one JSON object, and supplies the string escaping that the history output
 * shares. writeJson puts the hour of the report first, then calls writeIssue for each row and
 * places the commas and line breaks between them. Fields hidden from the viewer are still written,
 * so the objects all have the same keys.
 */
#include "tools/blreport/json_output.h"

#include <cstdio>
#include <string_view>

namespace report {

// Bytes from 0x80 up pass through unchanged, so the text must already be UTF-8.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

namespace {

std::string quoted(std::string_view text) {
    return jsonString(text);
}

std::string number(const std::optional<int>& value) {
    return value ? std::to_string(*value) : "null";
}

// Used for the verdict, empty until the issue is settled; other empty texts are written as "".
std::string textOrNull(const std::string& text) {
    return text.empty() ? "null" : quoted(text);
}

std::string array(const std::vector<int>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

// Ends without a comma or line break, since only writeJson knows whether another issue follows.
void writeIssue(std::ostream& out, const IssueRow& r) {
    out << "    {\"number\": " << r.number << ", \"category\": " << quoted(r.category)
        << ", \"author\": " << quoted(r.author) << ", \"referee\": " << quoted(r.referee)
        << ",\n     \"kind\": " << quoted(r.kind) << ", \"access\": " << quoted(r.access)
        << ", \"start\": " << quoted(r.start) << ", \"end\": " << quoted(r.end)
        << ", \"settlement\": " << quoted(r.settlement) << ",\n     \"state\": " << quoted(r.state)
        << ", \"verdict\": " << textOrNull(r.verdict)
        << ", \"winning_outcome\": " << number(r.winningOutcome) << ", \"ayes\": " << number(r.ayes)
        << ", \"nays\": " << number(r.nays) << ", \"pending\": " << r.pending
        << ",\n     \"outcome_votes\": " << array(r.outcomeVotes)
        << ",\n     \"question\": " << quoted(r.question) << "}";
}

} // namespace

void writeJson(std::ostream& out, const std::vector<IssueRow>& rows, const std::string& asOf) {
    out << "{\n  \"as_of\": " << quoted(asOf) << ",\n  \"issues\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out << (i ? ",\n" : "\n");
        writeIssue(out, rows[i]);
    }
    // An empty list closes on the same line, as "issues": [].
    out << (rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace report
