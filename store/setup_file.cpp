#include "store/setup_file.h"

#include <cerrno>
#include <span>

#include "platform/directory_sync.h"
#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/history_file.h"
#include "store/scramble.h"
#include "store/setup_history.h"

namespace store {

namespace {

using platform::LockKind;
using platform::LockStatus;
using platform::OpenMode;
using platform::RangeLock;
using platform::SharedFile;

constexpr std::uint64_t recordOffset = 0;

// Needs the lock of the record (shared at least) for a consistent read. A
// file shorter than a record (a kill while it was first written) holds
// nothing worth keeping: it answers fresh.
SetupRecord readSetup(const SharedFile& file, const SetupRecord& fresh) {
    SetupRecord record;
    const std::size_t got = file.readAt(recordOffset, platform::bytesOf(record));
    if (got < setupRecordSize) return fresh;
    unscrambleRecord(platform::bytesOf(record));
    return record;
}

// Needs the record's lock held exclusively.
void writeSetup(SharedFile& file, const SetupRecord& record) {
    SetupRecord stored = record;
    scrambleRecord(platform::bytesOf(stored));
    file.writeAt(recordOffset, platform::bytesOf(stored));
    file.flush();
}

// Needs the record's lock held exclusively. The change's record, flushed
// before the change is written (hadData: a history started here follows
// data held before it). Throws SetupWriteError, platform::FileError.
void recordHistory(const SharedFile& file, const std::vector<HistoryEvent>& events, bool hadData,
                   const FileOptions& options) {
    if (events.empty()) return;
    HistoryFile history;
    if (!history.open(historyPathBeside(file.path()), file, *options.sys)) {
        const int error = errno;
        throw SetupWriteError(error);
    }
    appendHistoryNow(history, events, hadData, options.lockWait);
}

// The lock of the record, within the bounded wait.
RangeLock lockRecord(const SharedFile& file, LockKind kind, const FileOptions& options) {
    return RangeLock::wait(file, recordOffset, setupRecordSize, kind, options.lockWait);
}

// The answer for a lock not held: busy when another workstation held it
// through the whole wait; a lock call that failed throws.
Outcome refusedLock(const RangeLock& lock) {
    const platform::LockResult result = lock.result();
    if (result.status == LockStatus::busy) return Outcome::busy;
    throw SetupWriteError(result.error);
}

// Opens the file (creating it if missing) and runs write(file) with the
// record's lock held exclusively. Answers busy, with nothing written, when
// another workstation holds the lock; throws SetupWriteError when the lock
// or the file cannot be had.
template <class Write>
Outcome writeLocked(const std::string& path, const FileOptions& options, Write write) {
    try {
        SharedFile file = SharedFile::open(path, OpenMode::createIfMissing, *options.sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        if (!lock.held()) return refusedLock(lock);
        write(file);
        return Outcome::done;
    } catch (const platform::FileError& error) {
        throw SetupWriteError(error.error());
    }
}

enum class Creation { created, exists, failed };

// Creates the file only if no file of that name exists (O_EXCL), then fills
// it with fresh unless another workstation has written it meanwhile.
Creation createWithDefaults(const std::string& path, const SetupRecord& fresh,
                            const FileOptions& options) {
    platform::SysCalls& sys = *options.sys;
    const int fd = sys.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Creation::exists : Creation::failed;
    sys.close(fd);
    // Its name survives a power loss once the directory is flushed; without
    // that the file is not trusted to keep what would be written to it.
    if (!platform::syncDirectoryOf(path, sys)) return Creation::failed;
    try {
        SharedFile file = SharedFile::open(path, OpenMode::existing, sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        if (lock.held() && file.size() == 0) writeSetup(file, fresh);
    } catch (const platform::FileError&) {
        // The defaults hold in memory; the next save writes the file.
    }
    return Creation::created;
}

// A file shorter than a record is written whole with fresh, under the lock
// held exclusively and only if it is still short by then. Answers what the
// file holds afterwards (fresh when it cannot be written).
SetupRecord repairShort(const std::string& path, const SetupRecord& fresh,
                        const FileOptions& options) {
    try {
        SharedFile file = SharedFile::open(path, OpenMode::existing, *options.sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        if (!lock.held()) return fresh;
        const SetupRecord record = readSetup(file, fresh);
        if (file.size() < setupRecordSize) writeSetup(file, fresh);
        return record;
    } catch (const platform::FileError&) {
        return fresh;
    }
}

} // namespace

SetupRecord freshSetup(bool accountsExist) {
    SetupRecord record = SetupRecord::defaults();
    if (accountsExist)
        record.newAccountPrivileges =
            static_cast<std::uint16_t>(record.newAccountPrivileges & managerBitsCleared);
    return record;
}

SetupRecord loadSetup(const std::string& path, bool accountsExist, const FileOptions& options) {
    const SetupRecord fresh = freshSetup(accountsExist);
    // Two rounds: a file created between our failed open and our read, by
    // us or by another workstation, is read on the second.
    for (int round = 0; round < 2; ++round) {
        SharedFile file = SharedFile::tryOpen(path, OpenMode::readOnly, *options.sys);
        if (file) {
            try {
                // Unlocked when another workstation holds the record through
                // the whole wait: a possibly torn read beats no settings.
                RangeLock lock = lockRecord(file, LockKind::shared, options);
                if (file.size() >= setupRecordSize) return readSetup(file, fresh);
            } catch (const platform::FileError&) {
                return fresh;
            }
            return repairShort(path, fresh, options);
        }
        if (errno != ENOENT) return fresh;
        // Created here or by another workstation: either way the next round
        // reads what the file holds, which may be what another workstation
        // wrote between the creation and its lock.
        if (createWithDefaults(path, fresh, options) == Creation::failed) return fresh;
    }
    return fresh;
}

std::optional<SetupRecord> readSetupSnapshot(const std::string& path, const FileOptions& options) {
    try {
        const SharedFile file = SharedFile::tryOpen(path, OpenMode::readOnly, *options.sys);
        if (!file) return std::nullopt;
        const RangeLock lock = lockRecord(file, LockKind::shared, options);
        if (file.size() < setupRecordSize) return std::nullopt;
        return readSetup(file, SetupRecord::defaults());
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

Outcome saveSetup(const std::string& path, const SetupRecord& record, const FileOptions& options) {
    return writeLocked(path, options, [&](SharedFile& file) { writeSetup(file, record); });
}

Outcome updateSetup(const std::string& path, std::uint16_t actor,
                    const std::function<void(SetupRecord&)>& change, SetupRecord* written,
                    const FileOptions& options) {
    return writeLocked(path, options, [&](SharedFile& file) {
        const SetupRecord before = readSetup(file, freshSetup(true));
        SetupRecord record = before;
        change(record);
        recordHistory(file, setupEvents(before, record, actor), true, options);
        writeSetup(file, record);
        if (written != nullptr) *written = record;
    });
}

PrivilegeClaim claimNewAccountPrivileges(const std::string& path, bool accountsExist,
                                         const FileOptions& options) {
    const SetupRecord fresh = freshSetup(accountsExist);
    try {
        SharedFile file = SharedFile::open(path, OpenMode::createIfMissing, *options.sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        const SetupRecord before = readSetup(file, fresh);
        SetupRecord record = before;
        PrivilegeClaim claim{record.newAccountPrivileges, Outcome::done};
        if (!lock.held()) {
            claim.status = refusedLock(lock);
            return claim;
        }
        // A manager may have disallowed new accounts while the user typed.
        if (record.disallowNewAccounts != 0) {
            claim.disallowed = true;
            return claim;
        }
        record.newAccountPrivileges =
            static_cast<std::uint16_t>(claim.privileges & managerBitsCleared);
        // Made for the account about to be created, which has no number yet.
        recordHistory(file, setupEvents(before, record, historyNoAccount), accountsExist, options);
        writeSetup(file, record);
        return claim;
    } catch (const platform::FileError& error) {
        throw SetupWriteError(error.error());
    }
}

} // namespace store
