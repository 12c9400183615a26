/*
 * Words an issue record and its vote counts as the lines of the window, without drawing anything
 * or reading a file. Most wording depends on whether the issue is a selection or a yes/no
 * question. Dates come apart in split, and lines with counts go through format. Names are cut and
 * the number of outcomes is capped, so that odd records still give usable text.
 */
#include "issues/issue_window_texts.h"

#include <algorithm>
#include <cstdio>

namespace issue_texts {

namespace {

bool isSelection(const store::IssueRecord& issue) {
    return issue.kind == store::kindSelection;
}

const char* plural(int n) {
    return n == 1 ? "" : "s";
}

// The hour ("HH") and the date ("YYYY/MM/DD") of a date-hour field.
struct HourAndDate {
    std::string hour, date;
};
// "2031/05/17 09" gives hour "09" and date "2031/05/17". A text too short to hold an hour gives an
// empty one; without the size check, substr would throw on fewer than 11 characters.
HourAndDate split(const std::array<char, store::dateHourLength + 1>& field) {
    const std::string text = store::dateHourOf(field);
    return {text.size() > 11 ? text.substr(11, 2) : std::string(), text.substr(0, 10)};
}

std::string cut(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, n));
}

// Text beyond 255 characters is cut off. The arguments pass through C varargs, so each must match
// its pattern mark exactly, and a std::string cannot be passed.
template <class... Args> std::string format(const char* pattern, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

} // namespace

std::string categoryName(std::string_view listText) {
    std::string_view name = listText.substr(0, std::min<std::size_t>(listText.size(), 26));
    // A text of spaces alone ends up empty, which makes the window fall back to the numbered name
    // for an unknown category.
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(name);
}

std::string headerLine(const store::IssueRecord& issue, std::string_view category,
                       std::string_view author) {
    return "\x03" + std::string((issue.flags & store::flagPrivate) ? "Private" : "Public") + " " +
           (isSelection(issue) ? "Selection" : "Yes/no") + " " + std::string(category) + " #" +
           std::to_string(issue.issueNumber) + " by " + cut(author, 24) + ".";
}

std::string periodLine(const store::IssueRecord& issue) {
    const HourAndDate start = split(issue.startHour), end = split(issue.endHour);
    return "Votes may be cast from " + start.hour + ":00 " + start.date + " to " + end.hour +
           ":00 " + end.date + ".";
}

std::string settlementLine(const store::IssueRecord& issue, std::string_view referee) {
    const HourAndDate settle = split(issue.settleHour);
    return "The issue will be settled on " + settle.hour + ":00 " + settle.date + " by " +
           cut(referee, 24) + ".";
}

std::string_view outcomeKindLine(const store::IssueRecord& issue) {
    if (isSelection(issue))
        return "Votes are to be cast in support of one of the following outcomes:";
    return "Votes are to be cast in support of or against the following outcome:";
}

std::string verdictText(const store::IssueRecord& issue) {
    constexpr const char* canceled = "Canceled";
    if (isSelection(issue)) {
        if (issue.verdict == store::verdictCanceled) return canceled;
        return "Settled #" + std::to_string(issue.winningOutcome);
    }
    if (issue.verdict == store::verdictAyes) return "The Ayes have it";
    if (issue.verdict == store::verdictNays) return "The Nays have it";
    return canceled; // any other verdict of a yes/no issue counts as a cancel
}

std::string votesEachLine(const store::IssueRecord& issue) {
    const int votes = issue.votesPerVoter;
    return format("Each voter has %d vote%s.  There are %d possible outcomes.", votes,
                  plural(votes), static_cast<int>(issue.outcomeCount));
}

std::string_view selectLimitLine(const store::IssueRecord& issue) {
    if (issue.votesPerVoter > 1) return "You may select more than one outcome.";
    return "You may select only one outcome.";
}

std::string countLine(const store::IssueRecord& issue, std::uint16_t pendingCount) {
    const int nays = issue.nayCount;
    // Entries include nays and pending invitations, so both come off: 10 entries with 2 nays and 3
    // pending leave 5 placed.
    const int placed = static_cast<int>(issue.entryCount) - nays - pendingCount;
    if (isSelection(issue))
        return format("%d vote%s been placed.", placed, placed == 1 ? " has" : "s have");
    return format("%d aye%s have been cast, and %d nay%s.", placed, plural(placed), nays,
                  plural(nays));
}

std::string remainingLine(const store::IssueRecord& issue, std::uint16_t myVotes) {
    // Signed, so that 3 votes held under a limit of 2 give -1 and not a huge count.
    const int left = static_cast<int>(issue.votesPerVoter) - myVotes;
    // More votes held than allowed (the limit lowered by an edit) leaves none.
    if (left <= 0) return "You have already voted.";
    return format("You have %d vote%s remaining.", left, plural(left));
}

std::uint16_t listedOutcomes(const store::IssueRecord& issue) {
    // The window reads outcomeVotes up to this number, so the cap also bounds that index.
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(issue.outcomeCount, store::maxOutcomes));
}

int outcomeDigits(std::uint16_t outcomes) {
    // Each comparison adds 0 or 1: 9 gives 1, 10 gives 2, 365 gives 3.
    return 1 + (outcomes >= 10) + (outcomes >= 100);
}

std::string outcomeRow(int digits, int outcome, std::uint16_t votes) {
    // The star takes digits as the width: 3 digits, outcome 7 and 12 votes give "007    12". Equal
    // widths keep the rows' text order the same as their number order.
    return format("%0*d    %d", digits, outcome, static_cast<int>(votes));
}

} // namespace issue_texts
