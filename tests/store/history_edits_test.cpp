/*
 * Tells whether an issue was edited after somebody had voted on it, judged from the history file
 * alone. Each case is a short code of letters, which eventsOf turns into events behind a start
 * record; these are chained, written to a scratch file and asked about for issue 7. A new creation
 * of the issue forgets what came before it, and invitations and votes on issue 8 do not count as
 * votes.
 */
#include "store/history_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/history_chain.h"
#include "tests/support/scratch_dir.h"

namespace {

using store::HistoryKind;
using test_support::historyEvent;

// The events of a case, oldest first: c created, e edited, v vote, i
// invitation, s settled, o another issue's vote.
std::vector<store::HistoryEvent> eventsOf(const std::string& code) {
    // The start record comes first in each case, so the empty code is a history without events on
    // the issue, not an empty file.
    std::vector<store::HistoryEvent> events{test_support::historyStart()};
    for (const char c : code) {
        const store::SubjectChanges of7{7, {}};
        switch (c) {
        case 'c':
            events.push_back(
                historyEvent(HistoryKind::issueCreated, store::encodeSubjectChanges(of7)));
            break;
        case 'e':
            events.push_back(
                historyEvent(HistoryKind::issueEdited, store::encodeSubjectChanges(of7)));
            break;
        case 's':
            events.push_back(
                historyEvent(HistoryKind::issueSettled, store::encodeSubjectChanges(of7)));
            break;
        case 'v':
            events.push_back(historyEvent(HistoryKind::vote, store::encodeVote({7, 1, 1})));
            break;
        // The last number is the vote's value, and 0 makes the entry an invitation; compare the 1
        // of the case above.
        case 'i':
            events.push_back(historyEvent(HistoryKind::vote, store::encodeVote({7, 1, 0})));
            break;
        case 'o':
            events.push_back(historyEvent(HistoryKind::vote, store::encodeVote({8, 1, 1})));
            break;
        }
    }
    return events;
}

// The order decides: "cve" has its edit after the vote and "cev" before it. In "cvec" the second
// creation starts the issue anew, so the earlier vote and edit no longer count.
TEST(EditAfterVotes, OnlyAnEditAfterAVoteSinceTheLatestCreationCounts) {
    const struct {
        const char* events;
        bool edited;
    } cases[] = {
        {"cve", true},  {"cvse", true},   {"cevv", false}, {"cie", false},  {"coe", false},
        {"cev", false}, {"cvecv", false}, {"cvec", false}, {"cvvee", true}, {"", false},
    };
    test_support::ScratchDir dir;
    const std::string path = dir.path() + "/bl_history.dat";
    for (const auto& c : cases) {
        test_support::writeRecords(path, test_support::chainRecords(eventsOf(c.events)));
        EXPECT_EQ(store::editedAfterVotes(path, 7), c.edited) << c.events;
    }
}

TEST(EditAfterVotes, AMissingHistoryOrALastRecordCutShortTellsNoEdit) {
    test_support::ScratchDir dir;
    const std::string path = dir.path() + "/bl_history.dat";
    EXPECT_FALSE(store::editedAfterVotes(path, 7));
    std::vector<std::vector<std::byte>> records = test_support::chainRecords(eventsOf("cve"));
    // The last record of "cve" is the edit itself. One byte short it cannot be read, and the
    // answer turns from true to false.
    records.back().resize(records.back().size() - 1);
    test_support::writeRecords(path, records);
    EXPECT_FALSE(store::editedAfterVotes(path, 7));
}

} // namespace
