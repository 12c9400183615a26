// Opening bl_elects.dat, the record primitives and the locks.

#include "store/elect_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_error.h"

namespace store {

void ElectFile::setCategoryCount(std::uint16_t count) noexcept {
    categoryCount_ = count < maxCategories ? count : static_cast<std::uint16_t>(maxCategories);
}

ElectCounts ElectFile::openElectFile(const std::string& path, const FileOptions& options) {
    if (!file_.isOpen()) {
        options_ = options;
        platform::SysCalls& sys = *options_.sys;
        file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::existing, sys);
        if (!file_.isOpen()) {
            file_ = platform::SharedFile::tryOpen(path, platform::OpenMode::createIfMissing, sys);
            if (!file_.isOpen()) throw ElectOpenError(errno);
        }
        if (!journal_.open(journalPathFor(path), file_, sys)) journalError_ = errno;
        if (!historyLeftOut_ && !history_.open(historyPathBeside(path), file_, sys))
            historyError_ = errno;
    }
    // Two workstations may create the file at once: only the one that finds
    // it still empty under the lock writes the first header.
    ElectLock lock(*this);
    if (!lock.held()) return ElectCounts{Outcome::busy};
    std::uint64_t length = 0;
    try {
        length = file_.size();
    } catch (const platform::FileError& e) {
        throw ElectReadError(e.error());
    }
    if (length == 0) {
        ElectBuffer.clear();
        writeRecord(0);
        flush();
    }
    const ElectHeader header = lockedHeader();
    lock.commit();
    setCategoryCount(header.categoryCount);
    return ElectCounts{Outcome::done, header.activeCount, categoryCount_};
}

IssueRecord ElectFile::readElectRecord(std::uint16_t n) {
    if (n == 0) throw LinkError();
    readRecord(n);
    return ElectBuffer.issue();
}

Outcome ElectFile::readHeaderRecord() {
    if (holdsHeader()) {
        readRecord(0);
        return Outcome::done;
    }
    // The header is written whole under the write lock; a shared hold for
    // the read keeps us from seeing it half-written.
    platform::RangeLock shared =
        platform::RangeLock::wait(file_, electRecordOffset(maxElectRecord + 1), 1,
                                  platform::LockKind::shared, options_.lockWait);
    if (shared.result().status == platform::LockStatus::busy) return Outcome::busy;
    if (!shared.held()) throw ElectLockError(shared.result().error);
    readRecord(0);
    return Outcome::done;
}

std::optional<ElectHeader> ElectFile::readElectHeader() {
    if (readHeaderRecord() != Outcome::done) return std::nullopt;
    return ElectBuffer.header();
}

std::optional<ElectHeader> ElectFile::peekElectHeader() {
    if (!file_.isOpen() || holdsHeader()) return std::nullopt;
    // Under the write lock, shared, as readHeaderRecord reads it.
    platform::RangeLock shared =
        platform::RangeLock::wait(file_, electRecordOffset(maxElectRecord + 1), 1,
                                  platform::LockKind::shared, platform::WaitPolicy::noWait());
    if (shared.result().status == platform::LockStatus::busy) return std::nullopt;
    if (!shared.held()) throw ElectLockError(shared.result().error);
    readRecord(0);
    return ElectBuffer.header();
}

const ElectHeader& ElectFile::lockedHeader() {
    requireHeaderLock();
    readRecord(0);
    return ElectBuffer.header();
}

void ElectFile::storeCategoryCount(std::uint16_t count) {
    requireHeaderLock();
    readRecord(0);
    ElectBuffer.header().categoryCount = count;
    writeRecord(0);
}

void ElectFile::storeNewCategory(std::uint16_t n, const std::string& name) {
    storeCategoryCount(static_cast<std::uint16_t>(n + 1));
    noteEvent(HistoryKind::categoryCreated, historyNoAccount,
              encodeSubjectChanges(SubjectChanges{n, {{HistoryField::categoryName, {}, name}}}));
}

void ElectFile::requireHeaderLock() const {
    if (!holdsHeader()) throw std::logic_error("elect header changed without the header lock");
}

// An issue record read for a change: the record must say it is issue n.
const IssueRecord& ElectFile::readIssue(std::uint16_t n, std::uint16_t lastRecord) {
    if (n == 0 || n > lastRecord) throw LinkError();
    readRecord(n);
    if (ElectBuffer.issue().issueNumber != n) throw LinkError();
    return ElectBuffer.issue();
}

// Writes ElectBuffer as record n whose link a list or chain change sets (a
// neighbour in a list, or the holder of a new extension). Its lock is tried;
// when another workstation is showing that issue the write goes ahead all
// the same: that workstation changes the record only field by field under
// the header lock we hold, so nothing of ours or its is lost. For the same
// reason a lock call that fails does not stop the write: the change has
// begun to write under the header lock, and stopping it here would leave
// the lists half changed.
void ElectFile::writeNeighbour(std::uint16_t n) {
    const platform::LockStatus status = holdRecord(n, platform::WaitPolicy::noWait());
    try {
        writeRecord(n);
    } catch (...) {
        if (status == platform::LockStatus::acquired) releaseRecord(n);
        throw;
    }
    if (status == platform::LockStatus::acquired) releaseRecord(n);
}

// Counted record holds.

ElectFile::HeldRecord* ElectFile::findHeld(std::uint16_t n) noexcept {
    for (HeldRecord& held : held_)
        if (held.record == n) return &held;
    return nullptr;
}

bool ElectFile::holdsHeader() const noexcept {
    return std::any_of(held_.begin(), held_.end(),
                       [](const HeldRecord& held) { return held.record == 0; });
}

// A range this handle holds already is counted again, whatever kind it was
// taken with: one workstation never conflicts with itself.
platform::LockStatus ElectFile::holdRecord(std::uint16_t n, const platform::WaitPolicy& policy,
                                           platform::LockKind kind) {
    if (HeldRecord* held = findHeld(n)) {
        ++held->depth;
        return platform::LockStatus::acquired;
    }
    const std::uint64_t offset = electRecordOffset(n);
    platform::RangeLock lock =
        policy.total.count() <= 0
            ? platform::RangeLock::attempt(file_, offset, electRecordSize, kind)
            : platform::RangeLock::wait(file_, offset, electRecordSize, kind, policy);
    if (!lock.held()) {
        errno = lock.result().error;
        return lock.result().status;
    }
    held_.push_back(HeldRecord{n, 1, std::move(lock)});
    return platform::LockStatus::acquired;
}

void ElectFile::releaseRecord(std::uint16_t n) noexcept {
    HeldRecord* held = findHeld(n);
    if (held == nullptr || --held->depth > 0) return;
    held->lock.release();
    *held = std::move(held_.back());
    held_.pop_back();
}

ElectLock::ElectLock(ElectFile& file) : file_(file) {
    const bool outermost = file_.findHeld(0) == nullptr;
    platform::LockStatus status = file_.holdRecord(0, platform::WaitPolicy::noWait());
    const bool waited = outermost && status == platform::LockStatus::busy;
    if (waited) status = file_.holdRecord(0, file_.options_.lockWait);
    switch (status) {
    case platform::LockStatus::acquired:
        break;
    case platform::LockStatus::busy:
        return;
    case platform::LockStatus::error:
        throw ElectLockError(errno);
    }
    if (file_.findHeld(0)->depth > 1) {
        held_ = true;
        return;
    }
    file_.waitedForLock_ = waited;
    try {
        held_ = file_.beginChange();
    } catch (...) {
        file_.releaseRecord(0);
        throw;
    }
    if (!held_) file_.releaseRecord(0);
}

ElectLock::~ElectLock() {
    if (!held_) return;
    if (file_.findHeld(0)->depth == 1) {
        file_.flushUncommitted();
        file_.endChange();
    }
    file_.releaseRecord(0);
}

void ElectLock::commit() {
    if (!held_ || file_.findHeld(0)->depth > 1) return;
    held_ = false;
    file_.endChange();
    file_.releaseRecord(0);
    file_.makeDurable();
}

RecordLock ElectFile::tryVisitLock(std::uint16_t n, const platform::WaitPolicy& policy) {
    return holdVisit(n, policy, platform::LockKind::exclusive);
}

RecordLock ElectFile::markVisit(std::uint16_t n, const platform::WaitPolicy& policy) {
    return holdVisit(n, policy, platform::LockKind::shared);
}

RecordLock ElectFile::holdVisit(std::uint16_t n, const platform::WaitPolicy& policy,
                                platform::LockKind kind) {
    if (n == 0) throw LinkError();
    RecordLock answer;
    answer.record_ = n;
    switch (holdRecord(n, policy, kind)) {
    case platform::LockStatus::acquired:
        answer.file_ = this;
        break;
    case platform::LockStatus::busy:
        answer.inUse_ = true;
        break;
    case platform::LockStatus::error:
        throw ElectLockError(errno);
    }
    return answer;
}

RecordLock::RecordLock(RecordLock&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), record_(other.record_), inUse_(other.inUse_) {}

RecordLock& RecordLock::operator=(RecordLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::exchange(other.file_, nullptr);
        record_ = other.record_;
        inUse_ = other.inUse_;
    }
    return *this;
}

RecordLock::~RecordLock() {
    release();
}

void RecordLock::release() noexcept {
    if (file_ != nullptr) std::exchange(file_, nullptr)->releaseRecord(record_);
}

} // namespace store
