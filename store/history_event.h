#pragma once
// One change as the history records it, and its bodies (history_records.h
// gives the layout).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/elect_records.h"
#include "store/history_hash.h"
#include "store/history_records.h"

namespace store {

// A change before it is chained: what a record holds from its minute to the
// end of its body.
struct HistoryEvent {
    std::uint32_t minute = 0;
    HistoryKind kind = HistoryKind::start;
    std::uint16_t account = historyNoAccount;
    std::uint64_t tag = 0;
    std::vector<std::byte> body;
};

// A record as read from the file.
struct HistoryEntry {
    std::uint64_t offset = 0; // where it begins in the file
    std::uint32_t sequence = 0;
    HistoryHash previous{};
    HistoryHash hash{};
    HistoryEvent event;
};

struct FieldChange {
    HistoryField field{};
    std::string before;
    std::string after;
    bool operator==(const FieldChange&) const = default;
};

// The bodies, decoded. A body that does not decode answers none.
struct SubjectChanges {
    std::uint16_t subject = 0;
    std::vector<FieldChange> changes;
};
struct VoteBody {
    std::uint16_t issue = 0;
    std::uint16_t account = 0;
    std::int16_t value = 0;
};
struct StartBody {
    std::array<std::byte, historyIdSize> id{};
    bool hadData = false;
};

std::vector<std::byte> encodeSubjectChanges(const SubjectChanges& body);
std::optional<SubjectChanges> decodeSubjectChanges(std::span<const std::byte> body);
std::vector<std::byte> encodeVote(const VoteBody& body);
std::optional<VoteBody> decodeVote(std::span<const std::byte> body);
std::vector<std::byte> encodeStart(const StartBody& body);
std::optional<StartBody> decodeStart(std::span<const std::byte> body);

// An event as an elect-log entry carries it (minute to body); none when the
// bytes are not one.
std::vector<std::byte> encodeEvent(const HistoryEvent& event);
std::optional<HistoryEvent> decodeEvent(std::span<const std::byte> bytes);

// The whole record of event after the record whose sequence and hash are
// given (none: the first record).
std::vector<std::byte> encodeRecord(const HistoryEvent& event, std::uint32_t sequence,
                                    const HistoryHash& previous);
// The record at the start of bytes, when it is whole and its hash holds.
std::optional<HistoryEntry> decodeRecord(std::span<const std::byte> bytes);

// The workstation's local time now, as a record's minute; and a minute as
// "YYYY/MM/DD HH:MM".
std::uint32_t historyMinuteNow();
std::string minuteText(std::uint32_t minute);

// The fields of an issue that the history follows, as texts.
std::vector<FieldChange> issueFieldsOf(const IssueRecord& issue);
// What changed from before to after (created: every field, old texts empty).
std::vector<FieldChange> issueFieldChanges(const IssueRecord& before, const IssueRecord& after);
std::vector<FieldChange> issueFieldsCreated(const IssueRecord& issue);
// Whether a field is one the issue form sets (not the state nor the verdict).
bool isSettingField(HistoryField field);
// The field's name in reports: "question", "end", ...
std::string_view historyFieldName(HistoryField field);
// The kind's name in reports: "vote", "issue edited", ...
std::string_view historyKindName(HistoryKind kind);

} // namespace store
