// Encoding and decoding the history's records and bodies.

#include "store/history_event.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace store {

namespace {

// Appends the low width bytes of value, lowest first: 344 in width 2 becomes 58 01 in hex. Higher
// bytes are dropped without notice.
void put(std::vector<std::byte>& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
}
// The reverse of put: starts at the highest byte and shifts down to the lowest. It does not check
// bounds, so the caller must know that at + width lies within in.
std::uint64_t get(std::span<const std::byte> in, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | std::to_integer<std::uint64_t>(in[at + static_cast<std::size_t>(i)]);
    return value;
}
// One length byte, then the characters. The length has to fit that byte, so a text of 300
// characters is stored as its first 255.
void putText(std::vector<std::byte>& out, std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    out.push_back(static_cast<std::byte>(length));
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<std::byte>(text[i]));
}

// Reads a body front to back; any read past its end spoils it.
struct BodyReader {
    std::span<const std::byte> in;
    std::size_t at = 0;
    // Once false it stays false, and later reads return 0 or an empty text without moving on. A
    // decoder can thus read all its fields in a row and ask whole() once at the end.
    bool ok = true;
    std::uint64_t number(int width) {
        if (!ok || at + static_cast<std::size_t>(width) > in.size()) {
            ok = false;
            return 0;
        }
        const std::uint64_t value = get(in, at, width);
        at += static_cast<std::size_t>(width);
        return value;
    }
    std::string text() {
        const std::size_t length = number(1);
        // The length comes from the data itself, so it is held against what remains before a byte
        // is copied.
        if (!ok || at + length > in.size()) {
            ok = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(in.data() + at), length);
        at += length;
        return out;
    }
    // Bytes left over spoil a body just as missing ones do.
    bool whole() const { return ok && at == in.size(); }
};

std::string number(unsigned value) {
    return std::to_string(value);
}
std::string hourText(const DateHourField& field) {
    return std::string(dateHourOf(field));
}

} // namespace

// Layout: subject in 2 bytes, number of changes in 1, then for each change its field byte, the
// text before and the text after.
std::vector<std::byte> encodeSubjectChanges(const SubjectChanges& body) {
    std::vector<std::byte> out;
    put(out, body.subject, 2);
    // The count and the loop below share the limit of 255. Were they to differ, the reader would
    // run short or find bytes left over, and reject the body.
    out.push_back(static_cast<std::byte>(std::min<std::size_t>(body.changes.size(), 255)));
    for (std::size_t i = 0; i < body.changes.size() && i < 255; ++i) {
        out.push_back(static_cast<std::byte>(body.changes[i].field));
        putText(out, body.changes[i].before);
        putText(out, body.changes[i].after);
    }
    return out;
}

std::optional<SubjectChanges> decodeSubjectChanges(std::span<const std::byte> body) {
    BodyReader reader{body};
    SubjectChanges out;
    out.subject = static_cast<std::uint16_t>(reader.number(2));
    const std::size_t count = reader.number(1);
    // Stops at the first read that fails, so a damaged count does not add empty changes up to its
    // full number.
    for (std::size_t i = 0; reader.ok && i < count; ++i) {
        FieldChange change;
        // The byte is not held against the known fields; an unknown one is kept, and
        // historyFieldName answers "field" for it.
        change.field = static_cast<HistoryField>(reader.number(1));
        change.before = reader.text();
        change.after = reader.text();
        out.changes.push_back(std::move(change));
    }
    if (!reader.whole()) return std::nullopt;
    return out;
}

std::vector<std::byte> encodeVote(const VoteBody& body) {
    std::vector<std::byte> out;
    put(out, body.issue, 2);
    put(out, body.account, 2);
    // Passes through the unsigned type so that a nay of -1 is stored as FF FF; decodeVote casts
    // back the same way and gets -1 again.
    put(out, static_cast<std::uint16_t>(body.value), 2);
    return out;
}

std::optional<VoteBody> decodeVote(std::span<const std::byte> body) {
    // The body has a fixed size of 2 + 2 + 2 bytes; both shorter and longer ones are refused,
    // which also keeps the reads below in bounds.
    if (body.size() != 6) return std::nullopt;
    return VoteBody{static_cast<std::uint16_t>(get(body, 0, 2)),
                    static_cast<std::uint16_t>(get(body, 2, 2)),
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(get(body, 4, 2)))};
}

std::vector<std::byte> encodeStart(const StartBody& body) {
    std::vector<std::byte> out(body.id.begin(), body.id.end());
    out.push_back(std::byte{body.hadData ? std::uint8_t{1} : std::uint8_t{0}});
    return out;
}

std::optional<StartBody> decodeStart(std::span<const std::byte> body) {
    if (body.size() != historyIdSize + 1) return std::nullopt;
    StartBody out;
    std::copy_n(body.begin(), historyIdSize, out.id.begin());
    // A byte other than 0 reads as true, though encodeStart writes just 0 or 1.
    out.hadData = body[historyIdSize] != std::byte{0};
    return out;
}

// The part of a record between the chain fields and the hash. Its fixed fields take 4 + 2 + 2 + 8
// = 16 bytes, and decodeEvent's head must equal that sum, as the body begins right after it.
std::vector<std::byte> encodeEvent(const HistoryEvent& event) {
    std::vector<std::byte> out;
    put(out, event.minute, 4);
    put(out, static_cast<std::uint16_t>(event.kind), 2);
    put(out, event.account, 2);
    put(out, event.tag, 8);
    out.insert(out.end(), event.body.begin(), event.body.end());
    return out;
}

std::optional<HistoryEvent> decodeEvent(std::span<const std::byte> bytes) {
    constexpr std::size_t head = historyHeadSize - historyMinuteAt;
    // The body has no length of its own: whatever follows the fixed fields belongs to it. The
    // caller must therefore pass exactly one event's bytes.
    if (bytes.size() < head || bytes.size() > head + historyMaxBody) return std::nullopt;
    HistoryEvent event;
    event.minute = static_cast<std::uint32_t>(get(bytes, 0, 4));
    event.kind = static_cast<HistoryKind>(get(bytes, 4, 2));
    event.account = static_cast<std::uint16_t>(get(bytes, 6, 2));
    event.tag = get(bytes, 8, 8);
    event.body.assign(bytes.begin() + head, bytes.end());
    return event;
}

// Builds length, sequence, previous hash, event, own hash and length again, in that order. Since
// previous is written in, changing an earlier record's hash breaks the link to this one.
std::vector<std::byte> encodeRecord(const HistoryEvent& event, std::uint32_t sequence,
                                    const HistoryHash& previous) {
    const std::vector<std::byte> middle = encodeEvent(event);
    // The length counts the whole record, both copies of itself included; the tail is the hash and
    // the second copy.
    const std::size_t length = historyMinuteAt + middle.size() + historyTailSize;
    std::vector<std::byte> out;
    out.reserve(length);
    put(out, length, 4);
    put(out, sequence, 4);
    out.insert(out.end(), previous.begin(), previous.end());
    out.insert(out.end(), middle.begin(), middle.end());
    // Taken before the hash is appended, so it covers all that precedes it: length, sequence,
    // previous hash and event. decodeRecord must hash exactly the same span.
    const HistoryHash hash = historyHashOf(out);
    out.insert(out.end(), hash.begin(), hash.end());
    // The second copy lets a reader standing at a record's end find its start. It lies outside the
    // hash, so decodeRecord compares it with the first copy instead.
    put(out, length, 4);
    return out;
}

// Reads the record at the front of bytes; more may follow it and is ignored. A record half written
// fails one of the tests and gives nullopt.
std::optional<HistoryEntry> decodeRecord(std::span<const std::byte> bytes) {
    if (bytes.size() < historyMinRecord) return std::nullopt;
    const std::size_t length = get(bytes, historyLengthAt, 4);
    // The order matters: the length is held within its limits and within bytes before length - 4
    // is used as a position.
    if (length < historyMinRecord || length > historyMaxRecord || length > bytes.size() ||
        get(bytes, length - 4, 4) != length)
        return std::nullopt;
    const std::size_t hashAt = length - historyTailSize;
    const HistoryHash hash = historyHashOf(bytes.first(hashAt));
    if (!std::equal(hash.begin(), hash.end(), bytes.begin() + static_cast<std::ptrdiff_t>(hashAt)))
        return std::nullopt;
    std::optional<HistoryEvent> event =
        decodeEvent(bytes.subspan(historyMinuteAt, hashAt - historyMinuteAt));
    if (!event) return std::nullopt;
    HistoryEntry entry;
    // The sequence and the previous hash are handed over as found. A record that decodes is whole
    // in itself; whether it follows its neighbour is for the caller to compare.
    entry.sequence = static_cast<std::uint32_t>(get(bytes, historySequenceAt, 4));
    std::copy_n(bytes.begin() + historyPreviousAt, historyHashSize, entry.previous.begin());
    entry.hash = hash;
    entry.event = std::move(*event);
    return entry;
}

// Minutes of the local wall clock, not of UTC: the local date and time are converted as if they
// were UTC. A local 1970/01/02 14:30 gives 1440 + 870 = 2310. The number can step back when the
// clocks do, so it is no measure of the order of records.
std::uint32_t historyMinuteNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    const std::time_t wall = timegm(&local);
    return wall < 0 ? 0 : static_cast<std::uint32_t>(wall / 60);
}

// Uses gmtime_r because the zone is already in the number: 2310 gives "1970/01/02 14:30" again,
// whatever zone the reader is in. With localtime_r the offset would be applied twice.
std::string minuteText(std::uint32_t minute) {
    const std::time_t wall = static_cast<std::time_t>(minute) * 60;
    std::tm t{};
    if (gmtime_r(&wall, &t) == nullptr) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    return text;
}

// The current values go into after, with before left empty. The list has the same fields in the
// same order for each issue, which issueFieldChanges relies on.
std::vector<FieldChange> issueFieldsOf(const IssueRecord& issue) {
    const auto yes = [](bool on) { return std::string(on ? "yes" : "no"); };
    return {
        {HistoryField::issueKind, {}, issue.kind == kindSelection ? "selection" : "yes/no"},
        {HistoryField::category, {}, number(issue.category)},
        {HistoryField::referee, {}, number(issue.referee)},
        {HistoryField::privateIssue, {}, yes((issue.flags & flagPrivate) != 0)},
        {HistoryField::secretTally, {}, yes((issue.flags & flagSecret) != 0)},
        {HistoryField::outcomes, {}, number(issue.outcomeCount)},
        {HistoryField::votesPerVoter, {}, number(issue.votesPerVoter)},
        {HistoryField::startHour, {}, hourText(issue.startHour)},
        {HistoryField::endHour, {}, hourText(issue.endHour)},
        {HistoryField::settleHour, {}, hourText(issue.settleHour)},
        {HistoryField::question, {}, issueText(issue)},
        {HistoryField::state, {}, number(issueState(issue))},
    };
}

std::vector<FieldChange> issueFieldChanges(const IssueRecord& before, const IssueRecord& after) {
    const std::vector<FieldChange> old = issueFieldsOf(before);
    std::vector<FieldChange> now = issueFieldsOf(after);
    std::vector<FieldChange> changes;
    // Pairs old and new by position and compares their texts. If only the end hour moved, one
    // change results, with the old hour moved into its before.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (old[i].after == now[i].after) continue;
        now[i].before = old[i].after;
        changes.push_back(std::move(now[i]));
    }
    return changes;
}

// A creation records the full list, changed or not, so that a replay has a starting value for each
// field.
std::vector<FieldChange> issueFieldsCreated(const IssueRecord& issue) {
    return issueFieldsOf(issue);
}

bool isSettingField(HistoryField field) {
    const auto n = static_cast<unsigned>(field);
    // Rests on the numeric values of HistoryField. The same numbers are stored as the field byte
    // in change bodies, so renumbering would shift this range and misread existing records too.
    return n >= 1 && n <= 11;
}

std::string_view historyFieldName(HistoryField field) {
    switch (field) {
    case HistoryField::issueKind:
        return "kind";
    case HistoryField::category:
        return "category";
    case HistoryField::referee:
        return "referee";
    case HistoryField::privateIssue:
        return "private";
    case HistoryField::secretTally:
        return "secret";
    case HistoryField::outcomes:
        return "outcomes";
    case HistoryField::votesPerVoter:
        return "votes per voter";
    case HistoryField::startHour:
        return "start";
    case HistoryField::endHour:
        return "end";
    case HistoryField::settleHour:
        return "settle";
    case HistoryField::question:
        return "question";
    case HistoryField::state:
        return "state";
    case HistoryField::verdict:
        return "verdict";
    case HistoryField::winningOutcome:
        return "winning outcome";
    case HistoryField::accountName:
        return "name";
    case HistoryField::privileges:
        return "privileges";
    case HistoryField::newAccountPrivileges:
        return "new account privileges";
    case HistoryField::disallowNewAccounts:
        return "no new accounts";
    case HistoryField::categoryName:
        return "name";
    }
    // Reached by a number that matches no case, which decodeSubjectChanges can produce from a
    // stored byte.
    return "field";
}

std::string_view historyKindName(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::start:
        return "history started";
    case HistoryKind::accountCreated:
        return "account created";
    case HistoryKind::accountRenamed:
        return "account renamed";
    case HistoryKind::privilegesChanged:
        return "privileges changed";
    case HistoryKind::passwordChanged:
        return "password changed";
    case HistoryKind::setupChanged:
        return "setup changed";
    case HistoryKind::categoryCreated:
        return "category created";
    case HistoryKind::issueCreated:
        return "issue created";
    case HistoryKind::issueEdited:
        return "issue edited";
    case HistoryKind::vote:
        return "vote";
    case HistoryKind::issueSettled:
        return "issue settled";
    case HistoryKind::recovered:
        return "change recovered";
    }
    // Likewise for a kind that decodeEvent took from the file unchecked.
    return "unknown";
}

} // namespace store
