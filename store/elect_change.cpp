// A change of bl_elects.dat from the header lock to its commit: the records
// it writes wait in memory; flush() appends them to the log; once the log
// is flushed they go into the file. Under the header lock the changes in
// the log that the file does not hold yet are read from the log, so every
// holder sees them; the next newly taken header lock writes into the file
// every change the log holds flushed, and first puts right whatever a
// workstation's death (or a machine's) cut short.

#include <algorithm>
#include <cerrno>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/file_error.h"
#include "store/elect_file.h"
#include "store/history_tag.h"

namespace store {

namespace {

// The lock its holder writes changes into the file under, past every
// record's: it also keeps a reader of the header from a header half written.
constexpr std::uint64_t writeLockOffset = electRecordOffset(maxElectRecord + 1);

// lock, or ElectWriteError when it stayed busy or failed.
platform::RangeLock held(platform::RangeLock lock) {
    if (!lock.held())
        throw ElectWriteError(
            lock.result().status == platform::LockStatus::busy ? EAGAIN : lock.result().error);
    return lock;
}

} // namespace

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
        if (const ElectRecordBuffer* logged = loggedRecord(n)) {
            ElectBuffer = *logged;
            seen_[n] = ElectBuffer;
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

const ElectRecordBuffer* ElectFile::loggedRecord(std::uint16_t n) const noexcept {
    for (std::size_t i = log_.changes.size(); i-- > log_.applied;) {
        for (const JournalRecord& r : log_.changes[i].records)
            if (r.record == n) return &r.after;
    }
    return nullptr;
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
        if (!replayedLog_) recoverEverything();
    } catch (const platform::FileError& e) {
        journalLock_.release();
        throw ElectWriteError(e.error());
    } catch (const ElectWriteError&) {
        journalLock_.release();
        throw;
    }
    return true;
}

// The first header lock of this process re-applies the whole log unless the
// file holds it: whatever the file's cache held may have been lost with its
// machine since the last checkpoint. The log is flushed first, as nothing
// goes into the file before its change is durable; the history may lack
// what the data file lacks, and more: its writer writes it last. Under the
// flush and write locks, as only their holder writes changes into the file.
void ElectFile::recoverEverything() {
    // Nothing to write into the file when it holds every change the log
    // holds (each marked, so each flushed first): its cache lost nothing
    // with its machine. The history may have, all the same (a mark may
    // outlive it).
    if (!log_.damaged && log_.applied == log_.changes.size()) {
        const DataReader read = [&](std::uint64_t offset, std::span<std::byte> buffer) {
            return file_.readAt(offset, buffer);
        };
        if (dataHoldsChanges(log_.changes, file_.size(), read)) {
            replayedLog_ = true;
            lastRecovery_ = Recovery::none;
            restoreHistory(Recovery::none);
            return;
        }
    }
    const platform::RangeLock turn = takeFlushLock();
    const platform::RangeLock writing = takeWriteLock();
    flushWholeLog();
    lastRecovery_ = recoverChanges(file_, journal_, log_, [this] {
        if (history_.isOpen()) history_.flush();
    });
    replayedLog_ = true;
    if (lastRecovery_ != Recovery::ignored) restoreHistory(lastRecovery_);
    // Each change marked, not the last alone: a workstation whose change was
    // in flight, its log ending there, takes its change unmarked for one the
    // file lacks, and would write it again over later changes' records.
    markChangesBefore(log_.changes.size());
}

bool ElectFile::markInFile(std::size_t i) noexcept {
    return journal_.markApplied(log_, i) || journal_.markApplied(log_, i);
}

bool ElectFile::markChangesBefore(std::size_t end) noexcept {
    for (std::size_t i = log_.applied; i < end; ++i)
        if (!markInFile(i)) return false;
    return true;
}

std::uint64_t ElectFile::applyWholeLog() {
    // A holder of the flush lock may have written changes in since the log
    // was read under the header lock.
    journal_.readApplied(log_);
    return applyDurable(flushWholeLog(), true);
}

LogMark ElectFile::flushWholeLog() {
    const LogMark all{log_.salt, 0, log_.end};
    // A change in the file was flushed before it went in.
    if (log_.applied < log_.changes.size() && !covers(journal_.readMarks().flushed, all)) {
        journal_.flushLog();
        journal_.noteFlushed(all);
    }
    return all;
}

platform::RangeLock ElectFile::takeFlushLock() const {
    return held(journal_.flushLock(options_.lockWait));
}

platform::RangeLock ElectFile::takeWriteLock() const {
    return held(platform::RangeLock::wait(file_, writeLockOffset, 1, platform::LockKind::exclusive,
                                          options_.lockWait));
}

void ElectFile::endChange() noexcept {
    pending_.clear(); // a change never flushed is abandoned whole
    event_.reset();
    seen_.clear();
    journalLock_.release();
}

void ElectFile::completeLeftChanges() {
    if (log_.applied == log_.changes.size()) return;
    const platform::RangeLock turn = takeFlushLock();
    applyWholeLog();
    lastRecovery_ = Recovery::completed;
}

// Writes into the file, in order, every change the file lacks whose log
// record is flushed, with its history record unless the history holds it
// already (its writer died after the history, before the applied mark).
std::uint64_t ElectFile::applyDurable(const LogMark& flushed, bool known) {
    if (!known) journal_.readApplied(log_);
    const std::size_t first = log_.applied;
    std::uint64_t inFile = first == 0 ? 0 : changeEnd(log_.changes[first - 1]);
    if (first == log_.changes.size() ||
        !covers(flushed, LogMark{log_.salt, 0, changeEnd(log_.changes[first])}))
        return inFile;
    // A lock of the data file while it is written, so that a network client
    // sends the writes to the server when it lets the lock go.
    const platform::RangeLock writing = takeWriteLock();
    HistoryTail tail;
    platform::RangeLock historyLock;
    std::vector<std::uint64_t> recorded; // tags of these changes the history holds
    for (std::size_t i = first; i < log_.changes.size(); ++i) {
        const JournalImage& image = log_.changes[i];
        if (!covers(flushed, LogMark{log_.salt, 0, changeEnd(image)})) break;
        completeChange(file_, image);
        if (const std::optional<HistoryEvent> event = decodeEvent(image.history)) {
            if (!historyLock.held()) {
                historyLock = lockHistory(tail, image.sizeBefore > electRecordSize);
                recorded = recordedTags(tail, i);
            }
            if (std::find(recorded.begin(), recorded.end(), event->tag) == recorded.end())
                history_.append(tail, *event);
        }
        inFile = changeEnd(image);
        // Marked change by change, so that a holder after a death here
        // writes again at most the change that was under way; and none
        // after one whose mark failed twice, which a later holder writes
        // again: a change marked means every one before it is in the file,
        // and a change unmarked that none after it is. (A holder whose log
        // ends earlier writes the first unmarked change again, outside the
        // header lock: over a later change's records it would put older
        // images, were that later change in the file.)
        if (!markInFile(i)) break;
    }
    return inFile;
}

// The tags of the log's changes from `from` on that the history's last
// records hold: some only after a death between the history and the
// applied mark (or an applied mark torn), when the history's last change
// record is one of them.
std::vector<std::uint64_t> ElectFile::recordedTags(const HistoryTail& tail, std::size_t from) {
    std::vector<std::uint64_t> tags;
    for (std::size_t i = from; i < log_.changes.size(); ++i)
        if (const std::optional<HistoryEvent> event = decodeEvent(log_.changes[i].history))
            tags.push_back(event->tag);
    // The common case, at no cost: the last record is of a change before these.
    if (tail.lastTag != 0 && std::find(tags.begin(), tags.end(), tail.lastTag) == tags.end())
        return {};
    std::vector<std::uint64_t> found;
    history_.readBackwards(tail, [&](const HistoryEntry& entry) {
        if (entry.event.tag == 0) return true; // another file's record between
        if (std::find(tags.begin(), tags.end(), entry.event.tag) == tags.end()) return false;
        found.push_back(entry.event.tag);
        return true;
    });
    return found;
}

// The pending records with what the file (or the log, for a change the
// file does not hold yet) holds for them now.
JournalImage ElectFile::pendingChange() {
    JournalImage image;
    try {
        image.sizeBefore =
            log_.applied < log_.changes.size() ? log_.changes.back().sizeAfter : file_.size();
        image.sizeAfter = image.sizeBefore;
        for (const auto& [n, after] : pending_) {
            JournalRecord r;
            r.record = n;
            if (const auto seen = seen_.find(n); seen != seen_.end()) {
                r.before = seen->second; // what the file holds: read under this lock
            } else if (const ElectRecordBuffer* logged = loggedRecord(n)) {
                r.before = *logged;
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
    std::vector<std::size_t> loggedAt; // the change of each event
    std::uint64_t loggedBytes = 0;
    for (std::size_t i = 0; i < log_.changes.size(); ++i) {
        if (std::optional<HistoryEvent> event = decodeEvent(log_.changes[i].history)) {
            loggedBytes += historyMinRecord + event->body.size();
            logged.push_back(*event);
            loggedAt.push_back(i);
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
    // Every change before an event is marked as in the file (it is) before
    // the event goes in, as the flush lock's holder does it: a workstation
    // whose log ends at its own change, unmarked, then finds no later
    // change's event in the history, should this stop half-way, and records
    // its change once.
    for (std::size_t i = present; i < logged.size(); ++i) {
        if (!markChangesBefore(loggedAt[i])) break;
        history_.append(tail, logged[i]);
    }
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
    if (std::optional<HistoryEvent> event = std::exchange(event_, std::nullopt)) {
        try {
            if (event->tag == 0) event->tag = newHistoryTag();
        } catch (const std::runtime_error&) {
            throw ElectWriteError(EIO);
        }
        image.history = encodeEvent(*event);
        if (!history_.isOpen()) throw ElectWriteError(historyError_);
    }
    try {
        if (!ElectJournal::hasRoom(log_, image)) checkpointNow();
    } catch (const platform::FileError& e) {
        throw ElectWriteError(e.error());
    }
    // Alone (the header lock was free, and no change of another workstation
    // in flight, so no one has anything to write into the file: the flush
    // lock is not needed), the change is flushed and written into the file
    // under the header lock; else the lock goes first and the flush is
    // shared with the workstations that write meanwhile (ElectLock::commit).
    const bool alone = !waitedForLock_ && log_.applied == log_.changes.size() && !neverAlone_;
    LogMark mark;
    try {
        mark = journal_.append(log_, image, !alone);
        if (alone) journal_.flushLog();
    } catch (const platform::FileError& e) {
        // The write may have gone through in part or whole: it must not come
        // back later, as the change is reported failed.
        try {
            journal_.retract(log_);
        } catch (const platform::FileError&) {
        }
        throw ElectWriteError(e.error());
    }
    if (!alone) {
        unflushed_ = mark;
        return;
    }
    try {
        applyDurable(mark, true);
    } catch (const platform::FileError& e) {
        takeBack(image);
        throw ElectWriteError(e.error());
    } catch (const ElectWriteError&) {
        takeBack(image);
        throw;
    }
    // No flushed mark: no one waits for this flush, and its write would
    // send another page to the disk with the next.
}

// The user is told the change failed; nothing is built on it yet (the
// header lock is held): the file is put back and flushed, and only then the
// change taken out of the log, so that neither a crash nor a power loss
// brings it back. Should that fail too, the log keeps it and a later holder
// of the header lock completes it.
void ElectFile::takeBack(const JournalImage& image) noexcept {
    try {
        store::undoChange(file_, image);
        journal_.retract(log_);
    } catch (const platform::FileError&) {
    } catch (const std::bad_alloc&) {
    }
}

// Every change the log retires goes into the file, and its history record
// to the disk, before the log forgets them.
void ElectFile::checkpointNow() {
    const platform::RangeLock turn = takeFlushLock();
    // The log forgets every change it retires: a mark that could not be
    // written stops the writing, and what comes after it is not in the file.
    const std::uint64_t inFile = applyWholeLog();
    if (!log_.changes.empty() && inFile < changeEnd(log_.changes.back()))
        throw ElectWriteError(EIO);
    if (history_.isOpen()) history_.flush();
    checkpoint(file_, journal_, log_);
    journal_.noteFlushed(LogMark{log_.salt, 0, log_.end});
}

void ElectFile::makeDurable() {
    if (!unflushed_) return;
    const LogMark mine = *std::exchange(unflushed_, std::nullopt);
    int failed = 0;
    {
        // While one workstation flushes, the changes written meanwhile wait
        // here, and the first of them to go on flushes for them all and
        // writes them into the file. A flush lock that stays busy or fails
        // costs only a flush of our own (the marks are hints, and every
        // value written to them is true), and the change goes into the file
        // with a later one.
        const platform::RangeLock turn = journal_.flushLock(options_.lockWait);
        LogMark flushed = mine;
        try {
            // A checkpoint since flushed the log, wrote the change into the
            // file and flushed that too.
            if (const std::optional<std::uint64_t> salt = journal_.saltNow();
                salt && *salt != mine.salt)
                return;
            const LogMarks marks = journal_.readMarks();
            if (covers(marks.flushed, mine)) {
                flushed = *marks.flushed;
            } else {
                journal_.flushLog();
                // Every change the written mark covers was written before the flush.
                if (covers(marks.written, mine)) flushed = *marks.written;
                journal_.noteFlushed(flushed);
            }
        } catch (const platform::FileError& e) {
            failed = e.error();
        }
        if (!failed) {
            // Made. Into the file at once, so that readers without the
            // header lock (this workstation's next among them) find it.
            if (turn.held()) applyFlushed(flushed, mine);
            return;
        }
    }
    // The flush lock goes first: a holder of the header lock may be waiting
    // for it (a checkpoint, a recovery), and each would wait for the other.
    makeDurableAgain(mine, failed);
}

void ElectFile::applyFlushed(const LogMark& flushed, const LogMark& mine) {
    for (int attempt = 0;; ++attempt) {
        try {
            if (applyDurable(flushed, false) >= mine.end) return;
            if (attempt > 0) throw ElectWriteError(EIO); // stopped by a mark before it
        } catch (const platform::FileError& e) {
            if (attempt > 0) throw ElectWriteError(e.error());
        } catch (const ElectWriteError&) {
            if (attempt > 0) throw;
        }
    }
}

void ElectFile::makeDurableAgain(const LogMark& mine, int error) {
    ElectLock lock(*this);
    if (!lock.held()) throw ElectWriteError(error);
    if (log_.salt != mine.salt) return; // retired by a checkpoint since
    if (log_.end < mine.end) throw ElectWriteError(error);
    // The pages whose writing failed may count as written now: written
    // anew, they go to the disk with this flush.
    const platform::RangeLock turn = takeFlushLock();
    LogMark all;
    try {
        journal_.rewriteFrom(log_, mine.at);
        all = LogMark{log_.salt, 0, log_.end};
        journal_.noteFlushed(all);
    } catch (const platform::FileError&) {
        // The change stays in the log, unflushed: later changes may hold it
        // in their records already, and a change taken out of the log could
        // leave the flushed mark covering whatever is written in its place.
        throw ElectWriteError(error);
    }
    // Marks read anew: another holder of the flush lock may have written
    // changes in since the log was read.
    applyFlushed(all, mine);
}

void ElectFile::flushUncommitted() noexcept {
    if (!unflushed_) return;
    unflushed_.reset();
    try {
        const platform::RangeLock turn = takeFlushLock();
        applyWholeLog();
    } catch (const StoreError&) {
        // No one to tell: the log keeps the change for a later holder.
    } catch (const platform::FileError&) {
    } catch (const std::bad_alloc&) {
    }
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
    // A change its writer left in the log, not yet in the file (it died
    // before it got there), goes in now, flushed first; another
    // workstation's change would take it along, too.
    try {
        if (lastRecovery_ == Recovery::none) completeLeftChanges();
    } catch (const platform::FileError& e) {
        throw ElectWriteError(e.error());
    }
    return lastRecovery_;
}

} // namespace store
