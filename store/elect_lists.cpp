// Record allocation and the issue lists: linking a new issue at the tail of
// its category's list, and settling, which moves an issue to the settled
// list. Every link is checked against the header before anything is
// written, so a damaged file ends in LinkError instead of spreading.

#include <algorithm>
#include <stdexcept>

#include "store/elect_file.h"

namespace store {

namespace {

// At least this many settled issues always stay listed; records are reused
// only beyond them.
constexpr std::uint16_t keptSettled = 10;

void checkLink(std::uint16_t link, std::uint16_t lastRecord) {
    if (link > lastRecord) throw LinkError();
}

} // namespace

std::optional<std::uint16_t> ElectFile::allocateElectRecord() {
    ElectHeader header = lockedHeader();
    std::uint16_t n = 0;
    if (header.settledHead != 0 && header.settledCount > keptSettled) {
        // The oldest settled issue is discarded and its record reused; its
        // extension records go onto the free list.
        n = header.settledHead;
        const IssueRecord oldest = readIssue(n, header.lastRecord);
        const std::uint16_t next = oldest.next;
        if (!isSettled(oldest) || next == 0 || next == n) throw LinkError();
        checkLink(next, header.lastRecord);
        header.settledHead = next;
        header.settledCount = static_cast<std::uint16_t>(header.settledCount - 1);
        freeExtensions(oldest, header);
    } else if (header.freeHead != 0) {
        n = header.freeHead;
        if (n > header.lastRecord) throw LinkError();
        readRecord(n);
        const std::uint16_t next = ElectBuffer.extension().next;
        if (next == n) throw LinkError();
        checkLink(next, header.lastRecord);
        header.freeHead = next;
        header.freeCount =
            static_cast<std::uint16_t>(header.freeCount > 0 ? header.freeCount - 1 : 0);
    } else {
        if (header.lastRecord >= maxElectRecord) return std::nullopt;
        n = static_cast<std::uint16_t>(header.lastRecord + 1);
        header.lastRecord = n;
    }
    ElectBuffer.header() = header;
    writeRecord(0);
    return n;
}

// The chain is already linked through next: its last record is linked to
// the free list's head, and the chain becomes the head. One record written,
// however long the chain. A broken chain is left unreachable rather than
// spread into the free list.
void ElectFile::freeExtensions(const IssueRecord& issue, ElectHeader& header) {
    if (issue.firstExtension == 0) return;
    ChainEnd end;
    try {
        end =
            walkExtensions(issue, header.lastRecord,
                           [](std::uint16_t, const ExtensionRecord&, std::size_t) { return true; });
    } catch (const LinkError&) {
        return;
    }
    if (end.records.empty()) return;
    readRecord(end.holder);
    ElectBuffer.extension().next = header.freeHead;
    writeRecord(end.holder);
    header.freeHead = end.records.front();
    const std::size_t count = std::size_t{header.freeCount} + end.records.size();
    header.freeCount = static_cast<std::uint16_t>(std::min<std::size_t>(count, maxElectRecord));
}

ElectChange ElectFile::linkNewIssue(const IssueRecord& draft, RecordLock* authorHold) {
    const std::uint16_t c = draft.category;
    if (c >= maxCategories) throw std::invalid_argument("issue category beyond 63");

    ElectLock lock(*this);
    if (!lock.held()) return ElectChange{Outcome::busy};
    const ElectHeader header = lockedHeader();
    const std::uint16_t t = header.listTail[c];
    if (t == 0) {
        if (header.listHead[c] != 0) throw LinkError();
    } else {
        const IssueRecord& tail = readIssue(t, header.lastRecord);
        if (tail.next != 0 || tail.category != c || isSettled(tail)) throw LinkError();
    }

    const std::optional<std::uint16_t> allocated = allocateElectRecord();
    if (!allocated) return ElectChange{Outcome::fileFull};
    const std::uint16_t n = *allocated;
    if (authorHold != nullptr) *authorHold = tryVisitLock(n);

    // The new record is complete on disk before any link leads to it, so a
    // workstation walking the list without the lock never meets it unwritten.
    IssueRecord issue = draft;
    issue.prev = t;
    issue.next = 0;
    issue.issueNumber = n;
    ElectBuffer.issue() = issue;
    writeRecord(n);

    if (t != 0) {
        readRecord(t);
        ElectBuffer.issue().next = n;
        writeNeighbour(t);
    }

    readRecord(0);
    ElectHeader& updated = ElectBuffer.header();
    updated.listTail[c] = n;
    if (t == 0) updated.listHead[c] = n;
    updated.activeCount = static_cast<std::uint16_t>(updated.activeCount + 1);
    const std::uint16_t activeCount = updated.activeCount;
    writeRecord(0);
    noteEvent(HistoryKind::issueCreated, issue.author,
              encodeSubjectChanges(SubjectChanges{n, issueFieldsCreated(issue)}));
    flush();
    lock.commit();
    return ElectChange{Outcome::done, n, activeCount, issue};
}

ElectChange ElectFile::settleIssue(std::uint16_t n, std::uint16_t verdict,
                                   std::uint16_t winningOutcome) {
    if (verdict == 0) return ElectChange{Outcome::unchanged};

    ElectLock lock(*this);
    if (!lock.held()) return ElectChange{Outcome::busy};
    ElectHeader header = lockedHeader();
    IssueRecord issue = readIssue(n, header.lastRecord);
    // Another workstation may have settled it while it was shown here.
    if (isSettled(issue)) return ElectChange{Outcome::settledMeanwhile};
    // Settled for an outcome, a selection issue needs one of its outcomes:
    // with the list left on " NO VOTE" it would be stored as "Settled #0".
    if (issue.kind == kindSelection && verdict != verdictCanceled && winningOutcome == 0)
        return ElectChange{Outcome::noOutcomeChosen};

    const std::uint16_t p = issue.prev, x = issue.next, c = issue.category;
    const std::uint16_t t = header.settledTail;
    // Check every link this change follows before writing any of them.
    if (c >= maxCategories || p == n || x == n || t == n || (p != 0 && p == x) ||
        header.activeCount == 0)
        throw LinkError();
    if (p == 0) {
        if (header.listHead[c] != n) throw LinkError();
    } else if (readIssue(p, header.lastRecord).next != n) {
        throw LinkError();
    }
    if (x == 0) {
        if (header.listTail[c] != n) throw LinkError();
    } else if (readIssue(x, header.lastRecord).prev != n) {
        throw LinkError();
    }
    if ((t == 0) != (header.settledHead == 0)) throw LinkError();
    if (t != 0) {
        const IssueRecord& tail = readIssue(t, header.lastRecord);
        if (!isSettled(tail) || tail.next != 0) throw LinkError();
    }

    issue.verdict = verdict;
    if (verdict == verdictCanceled)
        issue.winningOutcome = 0;
    else if (issue.kind == kindSelection)
        issue.winningOutcome = winningOutcome;
    issue.next = 0;
    setIssueState(issue, stateSettled);
    ElectBuffer.issue() = issue;
    writeRecord(n);

    if (p != 0) {
        readRecord(p);
        ElectBuffer.issue().next = x;
        writeNeighbour(p);
    } else {
        header.listHead[c] = x;
    }
    if (x != 0) {
        readRecord(x);
        ElectBuffer.issue().prev = p;
        writeNeighbour(x);
    } else {
        header.listTail[c] = p;
    }

    header.activeCount = static_cast<std::uint16_t>(header.activeCount - 1);
    header.settledCount = static_cast<std::uint16_t>(header.settledCount + 1);
    header.settledTail = n;
    if (t == 0) header.settledHead = n;
    ElectBuffer.header() = header;
    writeRecord(0);
    if (t != 0) {
        readRecord(t);
        ElectBuffer.issue().next = n;
        writeNeighbour(t);
    }
    std::vector<FieldChange> settled{
        {HistoryField::verdict, "0", std::to_string(verdict)},
    };
    if (issue.kind == kindSelection)
        settled.push_back({HistoryField::winningOutcome, {}, std::to_string(winningOutcome)});
    noteEvent(HistoryKind::issueSettled, issue.referee,
              encodeSubjectChanges(SubjectChanges{n, std::move(settled)}));
    flush();
    lock.commit();
    return ElectChange{Outcome::done, n, header.activeCount, issue};
}

} // namespace store
