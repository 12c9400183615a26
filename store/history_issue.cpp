#include "store/history_issue.h"

#include <algorithm>

#include "platform/file_error.h"
#include "store/history_check.h"
#include "store/history_file.h"

namespace store {

namespace {

// The issue's events, newest first, as the walk back from the end finds
// them; none when the walk does not reach the issue's creation or the
// file's first record through an unbroken chain.
std::optional<std::vector<HistoryEntry>> walkBack(const HistoryFile& file, std::uint16_t issue) {
    struct Link {
        std::uint32_t sequence;
        HistoryHash previous;
    };
    std::vector<HistoryEntry> events;
    std::optional<Link> later; // what the record after this one links to
    bool whole = false;
    file.readBackwards(HistoryTail{file.size(), 0, {}}, [&](const HistoryEntry& entry) {
        if (later && (later->previous != entry.hash || later->sequence != entry.sequence + 1))
            return false;
        later = Link{entry.sequence, entry.previous};
        whole = entry.offset == 0;
        if (issueOfEvent(entry.event) != issue) return true;
        events.push_back(entry);
        if (entry.event.kind != HistoryKind::issueCreated) return true;
        whole = true;
        return false;
    });
    if (!whole) return std::nullopt;
    return events;
}

// The same from the chain read whole, as far as it holds, oldest first.
std::vector<HistoryEntry> fromTheFront(const HistoryRead& history, std::uint16_t issue) {
    std::vector<HistoryEntry> events;
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry) {
        if (issueOfEvent(entry->event) != issue) continue;
        events.push_back(*entry);
        if (entry->event.kind == HistoryKind::issueCreated) break;
    }
    std::reverse(events.begin(), events.end());
    return events;
}

} // namespace

std::optional<std::uint16_t> issueOfEvent(const HistoryEvent& event) {
    switch (event.kind) {
    case HistoryKind::vote:
        if (const std::optional<VoteBody> vote = decodeVote(event.body)) return vote->issue;
        return std::nullopt;
    case HistoryKind::issueCreated:
    case HistoryKind::issueEdited:
    case HistoryKind::issueSettled:
        if (const std::optional<SubjectChanges> body = decodeSubjectChanges(event.body))
            return body->subject;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::vector<HistoryEntry> readIssueEvents(const std::string& path, std::uint16_t issue,
                                          const FileOptions& options) {
    HistoryFile file;
    if (file.openReadOnly(path, *options.sys)) {
        try {
            if (std::optional<std::vector<HistoryEntry>> events = walkBack(file, issue)) {
                std::reverse(events->begin(), events->end());
                return std::move(*events);
            }
        } catch (const platform::FileError&) {
            // The whole read tells what failed.
        }
    }
    return fromTheFront(readHistoryFile(path, options), issue);
}

} // namespace store
