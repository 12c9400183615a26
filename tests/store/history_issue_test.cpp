#include "store/history_issue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/history_chain.h"
#include "tests/support/scratch_dir.h"

namespace {

using store::HistoryKind;
using test_support::historyEvent;

// After the start record, oldest first: c issue 7 created, e edited, v a
// vote on it, o a vote on issue 8.
std::vector<std::vector<std::byte>> recordsOf(const std::string& code) {
    std::vector<store::HistoryEvent> events{test_support::historyStart()};
    const store::SubjectChanges of7{7, {}};
    for (const char c : code) {
        if (c == 'c')
            events.push_back(
                historyEvent(HistoryKind::issueCreated, store::encodeSubjectChanges(of7)));
        if (c == 'e')
            events.push_back(
                historyEvent(HistoryKind::issueEdited, store::encodeSubjectChanges(of7)));
        if (c == 'v')
            events.push_back(historyEvent(HistoryKind::vote, store::encodeVote({7, 1, 1})));
        if (c == 'o')
            events.push_back(historyEvent(HistoryKind::vote, store::encodeVote({8, 1, 1})));
    }
    return test_support::chainRecords(events);
}

std::vector<std::uint32_t> sequencesOf(const std::vector<store::HistoryEntry>& entries) {
    std::vector<std::uint32_t> sequences;
    for (const store::HistoryEntry& entry : entries)
        sequences.push_back(entry.sequence);
    return sequences;
}

// Issue 7's events since its latest creation, oldest first; without a
// creation in the history (an issue older than it), back to its start.
TEST(IssueEvents, TheIssuesEventsSinceItsLatestCreationOldestFirst) {
    const struct {
        const char* events;
        std::vector<std::uint32_t> sequences;
    } cases[] = {
        {"vcvoev", {2, 3, 5, 6}}, {"vvo", {1, 2}}, {"ocv", {2, 3}}, {"oo", {}}, {"", {}},
    };
    test_support::ScratchDir dir;
    const std::string path = dir.file("bl_history.dat");
    EXPECT_TRUE(store::readIssueEvents(path, 7).empty()) << "no history yet";
    for (const auto& c : cases) {
        test_support::writeRecords(path, recordsOf(c.events));
        EXPECT_EQ(sequencesOf(store::readIssueEvents(path, 7)), c.sequences) << c.events;
    }
}

// What a walk from the end cannot pass, a last record being written or a
// record changed or taken out by hand after the creation, leaves the chain read from the
// front, up to its break; a break before the creation does not hide what
// follows it.
TEST(IssueEvents, ADamagedRecordLeavesTheEventsBeforeIt) {
    const struct {
        const char* name;
        std::size_t record;
        int cut;   // bytes cut from its end
        int flip;  // byte changed, or -1
        bool drop; // the whole record taken out
        std::vector<std::uint32_t> sequences;
    } cases[] = {
        {"last record being written", 6, 1, -1, false, {2, 3, 5}},
        {"another issue's vote changed", 4, 0, 60, false, {2, 3}},
        {"another issue's vote taken out", 4, 0, -1, true, {2, 3}},
        {"a vote before the creation changed", 1, 0, 60, false, {2, 3, 5, 6}},
    };
    test_support::ScratchDir dir;
    const std::string path = dir.file("bl_history.dat");
    for (const auto& c : cases) {
        std::vector<std::vector<std::byte>> records = recordsOf("vcvoev");
        std::vector<std::byte>& damaged = records[c.record];
        damaged.resize(damaged.size() - static_cast<std::size_t>(c.cut));
        if (c.flip >= 0) damaged[static_cast<std::size_t>(c.flip)] ^= std::byte{1};
        if (c.drop) records.erase(records.begin() + static_cast<std::ptrdiff_t>(c.record));
        test_support::writeRecords(path, records);
        EXPECT_EQ(sequencesOf(store::readIssueEvents(path, 7)), c.sequences) << c.name;
    }
}

} // namespace
