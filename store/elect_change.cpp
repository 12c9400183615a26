// A change of bl_elects.dat from the header lock to its commit: the records
// it writes wait in memory, flush() appends them to the log and writes them
// into the file, and the next newly taken header lock first puts right
// whatever a workstation's death (or a machine's) cut short.

#include <algorithm>
#include <cerrno>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/file_error.h"
#include "store/elect_file.h"
#include "store/history_tag.h"

namespace store {

void ElectFile::readRecord(std::uint16_t n) {
    if (const auto pending = pending_.find(n); pending != pending_.end()) {
        ElectBuffer = pending->second;
        return;
    }
    // No other workstation writes a record while we hold the header lock, so
    // a record read once in this change holds the same until the change
    // writes it: read again, it would cost another round trip to a network
    // file server. Outside the header lock every read goes to the file.
    const bool locked = holdsHeader();
    if (locked) {
        if (const auto seen = seen_.find(n); seen != seen_.end()) {
            ElectBuffer = seen->second;
            return;
        }
    }
    std::size_t got = 0;
    try {
        got = file_.readAt(electRecordOffset(n), ElectBuffer.bytes());
    } catch (const platform::FileError& e) {
        throw ElectReadError(e.error());
    }
    if (got != electRecordSize) throw ElectReadError();
    if (locked) seen_[n] = ElectBuffer;
}

void ElectFile::writeRecord(std::uint16_t n) {
    requireHeaderLock();
    if (!pending_.contains(n) && pending_.size() >= maxJournalRecords)
        throw std::logic_error("an elect change writes more records than its journal holds");
    pending_[n] = ElectBuffer;
}

bool ElectFile::beginChange() {
    pending_.clear();
    seen_.clear();
    lastRecovery_ = Recovery::none;
    if (!journal_.isOpen()) return true;
    journalLock_ = journal_.lock(platform::LockKind::exclusive, options_.lockWait);
    if (!journalLock_.held()) {
        if (journalLock_.result().status == platform::LockStatus::busy) return false;
        throw ElectLockError(journalLock_.result().error);
    }
    try {
        journal_.refresh(log_);
        // The first header lock of this process re-applies the whole log
        // unless the file holds it: whatever the file's cache held may have
        // been lost with its machine since the last checkpoint. The history
        // may lack what the data file lacks, and more: its writer writes it
        // last.
        const bool cutShort = !replayedLog_ || !log_.lastApplied;
        lastRecovery_ = recoverChanges(file_, journal_, log_, !replayedLog_);
        replayedLog_ = true;
        if (cutShort && lastRecovery_ != Recovery::ignored) restoreHistory(lastRecovery_);
    } catch (const platform::FileError& e) {
        journalLock_.release();
        throw ElectWriteError(e.error());
    } catch (const ElectWriteError&) {
        journalLock_.release();
        throw;
    }
    return true;
}

void ElectFile::endChange() noexcept {
    pending_.clear(); // a change never flushed is abandoned whole
    event_.reset();
    seen_.clear();
    journalLock_.release();
}

// The pending records with what the file holds for them now.
JournalImage ElectFile::pendingChange() {
    JournalImage image;
    try {
        image.sizeBefore = file_.size();
        image.sizeAfter = image.sizeBefore;
        for (const auto& [n, after] : pending_) {
            JournalRecord r;
            r.record = n;
            if (const auto seen = seen_.find(n); seen != seen_.end()) {
                r.before = seen->second; // what the file holds: read under this lock
            } else {
                r.before.clear();
                file_.readAt(electRecordOffset(n), r.before.bytes());
            }
            r.after = after;
            image.sizeAfter =
                std::max(image.sizeAfter, electRecordOffset(n) + std::uint64_t{electRecordSize});
            image.records.push_back(r);
        }
    } catch (const platform::FileError& e) {
        throw ElectReadError(e.error());
    }
    return image;
}

void ElectFile::noteEvent(HistoryKind kind, std::uint16_t defaultAccount,
                          std::vector<std::byte> body) {
    if (historyLeftOut_) return;
    HistoryEvent event;
    event.minute = historyMinuteNow();
    event.kind = kind;
    event.account = historyActor_ != historyNoAccount ? historyActor_ : defaultAccount;
    event.body = std::move(body);
    event_ = std::move(event);
}

platform::RangeLock ElectFile::lockHistory(HistoryTail& tail, bool hadData) {
    if (!history_.isOpen()) throw ElectWriteError(historyError_);
    platform::RangeLock lock = history_.lock(options_.lockWait);
    if (!lock.held())
        throw ElectWriteError(
            lock.result().status == platform::LockStatus::busy ? EAGAIN : lock.result().error);
    try {
        tail = history_.tail();
        history_.startIfEmpty(tail, hadData);
    } catch (const platform::FileError& e) {
        throw ElectWriteError(e.error());
    }
    return lock;
}

void ElectFile::restoreHistory(Recovery recovery) {
    if (!history_.isOpen()) return;
    std::vector<HistoryEvent> logged;
    std::uint64_t loggedBytes = 0;
    for (const JournalImage& image : log_.changes) {
        if (std::optional<HistoryEvent> event = decodeEvent(image.history)) {
            loggedBytes += historyMinRecord + event->body.size();
            logged.push_back(*event);
        }
    }
    if (logged.empty() && recovery == Recovery::none) return;
    HistoryTail tail;
    const platform::RangeLock lock = lockHistory(tail, true);
    const auto loggedIndex = [&](std::uint64_t tag) -> std::optional<std::size_t> {
        for (std::size_t i = logged.size(); i-- > 0;)
            if (logged[i].tag == tag) return i;
        return std::nullopt;
    };
    // The history holds the log's events in order, up to the last that
    // reached it: those after it are missing. Walked back from the end, the
    // chain must hold together down to a record older than the log.
    std::size_t present = 0;
    bool whole = false;
    std::optional<HistoryEntry> later;
    history_.readBackwards(tail, [&](const HistoryEntry& entry) {
        if (later && later->previous != entry.hash) return false;
        later = entry;
        whole = entry.offset == 0;
        if (entry.event.tag == 0) return true;
        const std::optional<std::size_t> index = loggedIndex(entry.event.tag);
        if (present == 0 && index) present = *index + 1;
        whole = whole || !index;
        return index.has_value();
    });
    if (!whole) {
        // Lost with a machine: of the writes no flush covered (only the log's
        // events, as every other record is flushed with all before it) some
        // reached the disk and some not. The chain is kept up to its first
        // gap, and what the log holds is appended after it.
        const HistoryRead read = history_.readAll();
        const std::uint64_t cut = read.brokenAt.value_or(read.size);
        if (read.size - cut <= loggedBytes) {
            history_.cutAt(cut);
            tail = history_.tail();
            present = 0;
            for (const HistoryEntry& entry : read.entries)
                if (const std::optional<std::size_t> index = loggedIndex(entry.event.tag))
                    present = std::max(present, *index + 1);
        }
    }
    if (present == logged.size() && recovery == Recovery::none) return;
    for (std::size_t i = present; i < logged.size(); ++i)
        history_.append(tail, logged[i]);
    if (recovery != Recovery::none) {
        HistoryEvent event;
        event.minute = historyMinuteNow();
        event.kind = HistoryKind::recovered;
        event.account = historyActor_;
        const auto what = static_cast<std::uint16_t>(recovery);
        event.body = {static_cast<std::byte>(what & 0xFF), static_cast<std::byte>(what >> 8)};
        history_.append(tail, event);
    }
    history_.flush();
}

void ElectFile::flush() {
    requireHeaderLock();
    if (pending_.empty()) return;
    if (!journal_.isOpen()) throw ElectWriteError(journalError_);
    JournalImage image = pendingChange();
    pending_.clear();
    seen_.clear(); // the file changes now
    std::optional<HistoryEvent> event = std::exchange(event_, std::nullopt);
    HistoryTail tail;
    platform::RangeLock historyLock;
    if (event) {
        historyLock = lockHistory(tail, image.sizeBefore > electRecordSize);
        try {
            if (event->tag == 0) event->tag = newHistoryTag();
        } catch (const std::runtime_error&) {
            throw ElectWriteError(EIO);
        }
        image.history = encodeEvent(*event);
    }
    try {
        if (!ElectJournal::hasRoom(log_, image)) {
            // The history's records of the changes the log retires go to
            // the disk before the log forgets them.
            if (history_.isOpen()) history_.flush();
            checkpoint(file_, journal_, log_);
        }
    } catch (const platform::FileError& e) {
        throw ElectWriteError(e.error());
    }
    try {
        journal_.append(log_, image);
    } catch (const platform::FileError& e) {
        // Its flush may have failed after a whole write: it must not come
        // back later, as the change is reported failed.
        try {
            journal_.retract(log_);
        } catch (const platform::FileError&) {
        }
        throw ElectWriteError(e.error());
    }
    try {
        completeChange(file_, image);
    } catch (const platform::FileError& e) {
        // The user is told the change failed: the file is put back and
        // flushed, and only then the change taken out of the log, so that
        // neither a crash nor a power loss brings it back. Should that fail
        // too, the log keeps it and the next holder of the header lock
        // completes it.
        try {
            undoChange(file_, image);
            journal_.retract(log_);
        } catch (const platform::FileError&) {
        }
        throw ElectWriteError(e.error());
    }
    if (event) {
        try {
            history_.append(tail, *event);
        } catch (const platform::FileError&) {
            // The change is made; left unmarked, the next holder of the
            // header lock writes its history record from the log.
            return;
        }
    }
    journal_.markApplied(log_);
}

std::optional<Recovery> ElectFile::recoverElectFile(const std::string& path,
                                                    const FileOptions& options) {
    if (!file_.isOpen()) {
        options_ = options;
        platform::SysCalls& sys = *options_.sys;
        file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::existing, sys);
        if (!file_.isOpen()) throw ElectReadError(errno);
        if (!journal_.open(journalPathFor(path), file_, sys)) journalError_ = errno;
        if (!historyLeftOut_ && !history_.open(historyPathBeside(path), file_, sys))
            historyError_ = errno;
    }
    ElectLock lock(*this);
    if (!lock.held()) return std::nullopt;
    return lastRecovery_;
}

} // namespace store
