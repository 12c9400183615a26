// Voter entries and field-wise issue changes. Entry i of an issue lies in
// the issue itself for i < 8, else in element (i - 8) mod 64 of the
// ((i - 8) div 64)-th extension along the chain from firstExtension.

#include <algorithm>
#include <limits>

#include "store/elect_file.h"

namespace store {

namespace {

constexpr std::size_t maxEntries = std::numeric_limits<std::uint16_t>::max();

bool isPendingInvitation(const VoterEntry& entry, std::uint16_t account) {
    return entry.account == account && entry.value == 0;
}

// Applies a user's change, keeping what only list and entry operations may
// change: a change made to a copy held across an interaction must not carry
// stale links or counts back into the file.
void applyChange(IssueRecord& issue, const IssueChange& change) {
    if (!change) return;
    const IssueRecord kept = issue;
    change(issue);
    issue.prev = kept.prev;
    issue.next = kept.next;
    issue.verdict = kept.verdict;
    issue.firstExtension = kept.firstExtension;
    issue.category = kept.category;
    issue.issueNumber = kept.issueNumber;
    issue.entryCount = kept.entryCount;
    issue.entries = kept.entries;
    if (isSettled(issue) != isSettled(kept)) issue.state = kept.state;
}

bool isForeignIssue(const IssueRecord& record, std::uint16_t r, const IssueRecord& issue) {
    return r == issue.next || (record.issueNumber == r && isSettled(record));
}

} // namespace

void copyIssueFields(IssueRecord& fresh, const IssueRecord& edited, IssueFields fields) {
    if (hasField(fields, IssueFields::settings)) {
        constexpr std::uint8_t access = flagPrivate | flagSecret;
        fresh.kind = edited.kind;
        fresh.referee = edited.referee;
        fresh.flags = static_cast<std::uint8_t>((fresh.flags & ~access) | (edited.flags & access));
        fresh.outcomeCount = edited.outcomeCount;
        fresh.winningOutcome = edited.winningOutcome;
        fresh.votesPerVoter = edited.votesPerVoter;
        fresh.startHour = edited.startHour;
        fresh.endHour = edited.endHour;
        fresh.settleHour = edited.settleHour;
        fresh.text = edited.text;
    }
}

void countVote(IssueRecord& issue, std::int16_t value) {
    if (value < 0) issue.nayCount = static_cast<std::uint16_t>(issue.nayCount + 1);
    if (value > 0) issue.castCount = static_cast<std::uint16_t>(issue.castCount + 1);
}

// Every extension must lie within the file's records, be no record met
// before on this walk, and say that it follows its holder: a loop, a link
// into another chain or into the lists, or a chain cut short is a LinkError.
// Two kinds of issue record also name the holder in their first field: the
// issue's successor in its list, and a settled issue that once followed the
// holder (a settled issue keeps its last prev). Neither is ever an
// extension: the successor is the issue's own next, and an extension read
// as an issue never shows its own number with a settled state (its third
// entry would have to be that account, and its fourth a value no vote has).
ElectFile::ChainEnd ElectFile::walkExtensions(const IssueRecord& issue, std::uint16_t lastRecord,
                                              const ExtensionVisitor& visit) {
    const std::uint16_t n = issue.issueNumber;
    const std::size_t count = issue.entryCount;
    ChainEnd end{{}, n, issue.firstExtension};
    for (std::size_t first = inlineEntries; first < count; first += extensionEntries) {
        const std::uint16_t r = end.after;
        if (r == 0 || r == n || r > lastRecord ||
            std::find(end.records.begin(), end.records.end(), r) != end.records.end()) {
            throw LinkError();
        }
        readRecord(r);
        const ExtensionRecord& extension = ElectBuffer.extension();
        if (extension.prev != end.holder || isForeignIssue(ElectBuffer.issue(), r, issue))
            throw LinkError();
        end.records.push_back(r);
        end.holder = r;
        end.after = extension.next;
        if (!visit(r, extension, first)) break;
    }
    return end;
}

ElectChange ElectFile::addVoterEntry(std::uint16_t n, std::int16_t value, std::uint16_t account,
                                     const IssueChange& change, const EntryCheck& check) {
    ElectLock lock(*this);
    if (!lock.held()) return ElectChange{Outcome::busy};
    const ElectHeader header = lockedHeader();
    IssueRecord issue = readIssue(n, header.lastRecord);
    if (isSettled(issue)) return ElectChange{Outcome::settledMeanwhile};

    const VoterEntry entry{account, value};
    const std::size_t count = issue.entryCount;

    // The account's first invitation not yet used takes the entry. A check
    // needs all the account's entries counted, so the walk goes on to the
    // last entry then.
    std::size_t target = count;
    std::uint16_t targetRecord = n;
    AccountVotes mine;
    const auto take = [&](const VoterEntry& e, std::size_t i, std::uint16_t r) {
        if (e.account != account) return true;
        if (e.value > 0) mine.votes = static_cast<std::uint16_t>(mine.votes + 1);
        if (e.value < 0) mine.nays = static_cast<std::uint16_t>(mine.nays + 1);
        if (target != count || !isPendingInvitation(e, account)) return true;
        target = i;
        targetRecord = r;
        return static_cast<bool>(check);
    };
    bool walking = true;
    for (std::size_t i = 0; walking && i < std::min(count, inlineEntries); ++i)
        walking = take(issue.entries[i], i, n);
    ChainEnd end;
    if (walking) {
        end = walkExtensions(
            issue, header.lastRecord,
            [&](std::uint16_t r, const ExtensionRecord& extension, std::size_t first) {
                const std::size_t held = std::min(extensionEntries, count - first);
                for (std::size_t k = 0; k < held; ++k)
                    if (!take(extension.entries[k], first + k, r)) return false;
                return true;
            });
    }
    if (check) {
        const Outcome admitted = check(issue, mine);
        if (admitted != Outcome::done) return ElectChange{admitted, n, 0, issue};
    }

    if (target == count && count >= maxEntries) return ElectChange{Outcome::issueFull};

    const std::size_t k = target < inlineEntries ? 0 : (target - inlineEntries) % extensionEntries;
    bool linkedFromIssue = false;
    if (target < inlineEntries) {
        issue.entries[target] = entry;
    } else if (target < count || k != 0) {
        if (target == count) targetRecord = end.records.back();
        readRecord(targetRecord);
        ElectBuffer.extension().entries[k] = entry;
        writeRecord(targetRecord);
    } else {
        // Entry 8, 72, 136, ... opens a new extension. A link the holder
        // may already have past the counted entries (an append cut short
        // before the count was written, or damage) is not followed: the
        // record it names cannot be known to be ours, so it is replaced.
        const std::optional<std::uint16_t> allocated = allocateElectRecord();
        if (!allocated) return ElectChange{Outcome::fileFull};
        const std::uint16_t r = *allocated;
        ElectBuffer.clear();
        ElectBuffer.extension().prev = end.holder;
        ElectBuffer.extension().entries[0] = entry;
        writeRecord(r);
        if (end.holder == n) {
            issue.firstExtension = r;
            linkedFromIssue = true;
        } else {
            readRecord(end.holder);
            ElectBuffer.extension().next = r;
            writeNeighbour(end.holder);
        }
    }

    // The count is written after the entry it counts, so a reader that sees
    // the count always finds the entry.
    applyChange(issue, change);
    if (target == count) issue.entryCount = static_cast<std::uint16_t>(count + 1);
    ElectBuffer.issue() = issue;
    if (linkedFromIssue)
        writeNeighbour(n);
    else
        writeRecord(n);
    // Without a workstation's actor, a vote is the voter's doing and an
    // invitation the author's, who sends them.
    noteEvent(HistoryKind::vote, value == 0 ? static_cast<std::uint16_t>(issue.author) : account,
              encodeVote(VoteBody{n, account, value}));
    flush();
    lock.commit();
    return ElectChange{Outcome::done, n, 0, issue};
}

ElectChange ElectFile::updateIssue(std::uint16_t n, const IssueChange& change) {
    ElectLock lock(*this);
    if (!lock.held()) return ElectChange{Outcome::busy};
    const ElectHeader header = lockedHeader();
    const IssueRecord fresh = readIssue(n, header.lastRecord);
    if (isSettled(fresh)) return ElectChange{Outcome::settledMeanwhile};
    IssueRecord issue = fresh;
    applyChange(issue, change);
    if (const Outcome kept = keepsVotesMeaning(fresh, issue); kept != Outcome::done)
        return ElectChange{kept, n, 0, fresh};
    ElectBuffer.issue() = issue;
    writeRecord(n);
    if (std::vector<FieldChange> changes = issueFieldChanges(fresh, issue); !changes.empty())
        noteEvent(HistoryKind::issueEdited, historyNoAccount,
                  encodeSubjectChanges(SubjectChanges{n, std::move(changes)}));
    flush();
    lock.commit();
    return ElectChange{Outcome::done, n, 0, issue};
}

// The entries are walked only when the kind or the outcome count changes:
// any other change leaves every vote meaning what it did.
Outcome ElectFile::keepsVotesMeaning(const IssueRecord& fresh, const IssueRecord& changed) {
    if (changed.kind == fresh.kind && changed.outcomeCount == fresh.outcomeCount)
        return Outcome::done;
    HeldVotes held;
    const Outcome walked = forEachVoterEntry(
        fresh, [&](std::size_t, const VoterEntry& entry) { held.hold(entry.value); });
    if (walked != Outcome::done) return walked;
    return admitEdit(fresh, changed, held);
}

ElectChange ElectFile::updateIssueFields(std::uint16_t n, const IssueRecord& edited,
                                         IssueFields fields) {
    return updateIssue(n, [&](IssueRecord& fresh) { copyIssueFields(fresh, edited, fields); });
}

Outcome ElectFile::forEachVoterEntry(const IssueRecord& issue, const VoterEntryVisitor& visit) {
    const std::size_t count = issue.entryCount;
    // The extensions are checked against the header's lastRecord, read
    // before any entry is visited.
    std::uint16_t lastRecord = 0;
    if (count > inlineEntries) {
        const std::optional<ElectHeader> header = readElectHeader();
        if (!header) return Outcome::busy;
        lastRecord = header->lastRecord;
    }
    for (std::size_t i = 0; i < std::min(count, inlineEntries); ++i)
        visit(i, issue.entries[i]);
    if (count <= inlineEntries) return Outcome::done;
    walkExtensions(issue, lastRecord,
                   [&](std::uint16_t, const ExtensionRecord& extension, std::size_t first) {
                       const std::size_t held = std::min(extensionEntries, count - first);
                       for (std::size_t k = 0; k < held; ++k)
                           visit(first + k, extension.entries[k]);
                       return true;
                   });
    return Outcome::done;
}

} // namespace store
