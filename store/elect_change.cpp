// A change of bl_elects.dat from the header lock to its commit: the records
// it writes wait in memory, flush() appends them to the log and writes them
// into the file, and the next newly taken header lock first puts right
// whatever a workstation's death (or a machine's) cut short.

#include <algorithm>
#include <stdexcept>

#include "platform/file_error.h"
#include "store/elect_file.h"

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
        log_ = journal_.read();
        // The first header lock of this process re-applies the whole log
        // unless the file holds it: whatever the file's cache held may have
        // been lost with its machine since the last checkpoint.
        lastRecovery_ = recoverChanges(file_, journal_, log_, !replayedLog_);
        replayedLog_ = true;
    } catch (const platform::FileError& e) {
        journalLock_.release();
        throw ElectWriteError(e.error());
    }
    return true;
}

void ElectFile::endChange() noexcept {
    pending_.clear(); // a change never flushed is abandoned whole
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

void ElectFile::flush() {
    requireHeaderLock();
    if (pending_.empty()) return;
    if (!journal_.isOpen()) throw ElectWriteError(journalError_);
    const JournalImage image = pendingChange();
    pending_.clear();
    seen_.clear(); // the file changes now
    try {
        if (!ElectJournal::hasRoom(log_, image)) checkpoint(file_, journal_, log_);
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
    }
    ElectLock lock(*this);
    if (!lock.held()) return std::nullopt;
    return lastRecovery_;
}

} // namespace store
