#include "program/issue_tally.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "store/tally_line.h"

void IssueTally::resetCounts() {
    myVotes = myNays = pendingCount = 0;
    outcomeVotes.fill(0);
}

void IssueTally::reserveLines(std::size_t entries) {
    // A line is 30 to 40 characters for a yes/no issue, up to 36 for a
    // selection; past that the text grows as any string does.
    written_.reserve(written_.size() + entries * 40);
    writtenLines_.reserve(writtenLines_.size() + entries);
}

void IssueTally::addLine(std::size_t index, std::string_view name, std::int16_t value,
                         std::uint16_t kind) {
    if (index >= std::numeric_limits<std::uint32_t>::max()) return;
    store::appendTallyLine(written_, index, name, value, kind);
    writtenLines_.push_back(
        Written{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(written_.size())});
}

TStringCollection& IssueTally::tallyLines() {
    if (writtenLines_.empty()) return lines_;
    // Each entry's line by its entry number (index + 1); should an entry
    // come twice (a second walk before the lines were asked for), the last
    // one written, the freshest, wins.
    std::size_t highest = 0;
    for (const Written& w : writtenLines_)
        highest = std::max<std::size_t>(highest, w.index + 1);
    std::vector<std::uint32_t> lineOf(highest + 1, 0); // 1 + its place in writtenLines_
    for (std::size_t k = 0; k < writtenLines_.size(); ++k) {
        lineOf[writtenLines_[k].index + 1] = static_cast<std::uint32_t>(k + 1);
    }
    // The collection takes over the written text; only the lines' places
    // are put in order.
    std::vector<TCollection::TextPlace> places;
    places.reserve(writtenLines_.size());
    store::forEachInLineOrder(highest, [&](std::size_t number) {
        const std::uint32_t k = lineOf[number];
        if (k == 0) return;
        const std::uint32_t begin = k == 1 ? 0 : writtenLines_[k - 2].end;
        places.push_back({begin, writtenLines_[k - 1].end - begin});
    });
    lines_.assign(std::move(written_), std::move(places));
    std::string().swap(written_);
    std::vector<Written>().swap(writtenLines_);
    return lines_;
}

void IssueTally::leaveIssue() {
    std::string().swap(written_);
    std::vector<Written>().swap(writtenLines_);
    lines_.freeAll();
}
