#include "program/issue_tally.h"

#include <algorithm>
#include <utility>

void IssueTally::resetCounts() {
    myVotes = myNays = pendingCount = 0;
    outcomeVotes.fill(0);
}

void IssueTally::addLine(std::string line) {
    unsorted_.push_back(std::move(line));
}

TStringCollection& IssueTally::tallyLines() {
    if (unsorted_.empty()) return lines_;
    // The collection's own order (unsigned bytes), so that inserting in this
    // order appends each line at the end.
    std::sort(unsorted_.begin(), unsorted_.end(),
              [&](const std::string& a, const std::string& b) { return lines_.compare(a, b) < 0; });
    for (std::string& line : unsorted_)
        lines_.insert(std::move(line));
    unsorted_.clear();
    return lines_;
}

void IssueTally::leaveIssue() {
    unsorted_.clear();
    lines_.freeAll();
}
