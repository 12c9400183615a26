/*
 * Walks the history from its newest record backwards, feeding a small state machine that stops at
 * the first nonzero vote older than an edit of the issue, or at the issue's creation.
 */
#include "store/history_edits.h"

#include "platform/file_error.h"
#include "store/history_file.h"
#include "store/history_issue.h"

namespace store {

bool EditAfterVotes::more(const HistoryEntry& entry) {
    if (issueOfEvent(entry.event) != issue_) return true;
    switch (entry.event.kind) {
    case HistoryKind::issueCreated:
        return false;
    case HistoryKind::issueEdited:
        editSeen_ = true;
        return true;
    case HistoryKind::vote: {
        const std::optional<VoteBody> vote = decodeVote(entry.event.body);
        // Newest first, an edit already seen is later than this vote. For vote, edit, vote in time
        // order, the walk passes the last vote, notes the edit and stops at the first.
        found_ = editSeen_ && vote && vote->value != 0;
        return !found_;
    }
    default:
        return true;
    }
}

bool editedAfterVotes(const std::string& historyPath, std::uint16_t issue,
                      const FileOptions& options) {
    HistoryFile file;
    if (!file.openReadOnly(historyPath, *options.sys)) return false;
    EditAfterVotes walk(issue);
    try {
        file.readBackwards(HistoryTail{file.size(), 0, {}},
                           [&](const HistoryEntry& entry) { return walk.more(entry); });
    } catch (const platform::FileError&) {
        return false;
    }
    return walk.found();
}

} // namespace store
