#include "store/setup_file.h"

#include <cerrno>
#include <cstring>
#include <span>

#include "platform/file_error.h"
#include "platform/shared_file.h"
#include "store/scramble.h"

namespace store {

namespace {

using platform::LockKind;
using platform::LockStatus;
using platform::OpenMode;
using platform::RangeLock;
using platform::SharedFile;

constexpr std::uint64_t recordOffset = 0;

// The plain record of a stored prefix. Stored byte i (i < 27) is the
// exclusive or of plain bytes i..27, so with the missing plain bytes at
// their defaults the present ones follow from right to left.
SetupRecord decodeSetup(std::span<const std::byte> stored) {
    SetupRecord record = SetupRecord::defaults();
    std::span<std::byte> plain = platform::bytesOf(record);
    if (stored.size() >= setupRecordSize) {
        std::memcpy(plain.data(), stored.data(), setupRecordSize);
        unscrambleRecord(plain);
        return record;
    }
    std::byte suffix{0};
    for (std::size_t i = stored.size(); i < setupRecordSize; ++i)
        suffix ^= plain[i];
    for (std::size_t i = stored.size(); i-- > 0;) {
        plain[i] = stored[i] ^ suffix;
        suffix ^= plain[i];
    }
    return record;
}

// Needs the lock of the record (shared at least) for a consistent read.
SetupRecord readSetup(const SharedFile& file) {
    std::byte stored[setupRecordSize];
    const std::size_t got = file.readAt(recordOffset, stored);
    return decodeSetup(std::span<const std::byte>(stored, got));
}

// Needs the record's lock held exclusively.
void writeSetup(SharedFile& file, const SetupRecord& record) {
    SetupRecord stored = record;
    scrambleRecord(platform::bytesOf(stored));
    file.writeAt(recordOffset, platform::bytesOf(stored));
    file.flush();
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
// it with the defaults unless another workstation has written it meanwhile.
Creation createWithDefaults(const std::string& path, const FileOptions& options) {
    platform::SysCalls& sys = *options.sys;
    const int fd = sys.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Creation::exists : Creation::failed;
    sys.close(fd);
    try {
        SharedFile file = SharedFile::open(path, OpenMode::existing, sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        if (lock.held() && file.size() == 0) writeSetup(file, SetupRecord::defaults());
    } catch (const platform::FileError&) {
        // The defaults hold in memory; the next save writes the file.
    }
    return Creation::created;
}

} // namespace

SetupRecord loadSetup(const std::string& path, const FileOptions& options) {
    // Two rounds: a file created between our failed open and our read, by
    // us or by another workstation, is read on the second.
    for (int round = 0; round < 2; ++round) {
        SharedFile file = SharedFile::tryOpen(path, OpenMode::readOnly, *options.sys);
        if (file) {
            try {
                // Unlocked when another workstation holds the record through
                // the whole wait: a possibly torn read beats no settings.
                RangeLock lock = lockRecord(file, LockKind::shared, options);
                return readSetup(file);
            } catch (const platform::FileError&) {
                return SetupRecord::defaults();
            }
        }
        if (errno != ENOENT) return SetupRecord::defaults();
        // Created here or by another workstation: either way the next round
        // reads what the file holds, which may be what another workstation
        // wrote between the creation and its lock.
        if (createWithDefaults(path, options) == Creation::failed) return SetupRecord::defaults();
    }
    return SetupRecord::defaults();
}

Outcome saveSetup(const std::string& path, const SetupRecord& record, const FileOptions& options) {
    return writeLocked(path, options, [&](SharedFile& file) { writeSetup(file, record); });
}

Outcome updateSetup(const std::string& path, const std::function<void(SetupRecord&)>& change,
                    SetupRecord* written, const FileOptions& options) {
    return writeLocked(path, options, [&](SharedFile& file) {
        SetupRecord record = readSetup(file);
        change(record);
        writeSetup(file, record);
        if (written != nullptr) *written = record;
    });
}

PrivilegeClaim claimNewAccountPrivileges(const std::string& path, const FileOptions& options) {
    try {
        SharedFile file = SharedFile::open(path, OpenMode::createIfMissing, *options.sys);
        RangeLock lock = lockRecord(file, LockKind::exclusive, options);
        SetupRecord record = readSetup(file);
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
        writeSetup(file, record);
        return claim;
    } catch (const platform::FileError& error) {
        throw SetupWriteError(error.error());
    }
}

} // namespace store
