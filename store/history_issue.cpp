#include "store/history_issue.h"

namespace store {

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

} // namespace store
