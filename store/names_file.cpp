/*
 * Keeps the accounts in one file, a count followed by scrambled records of fixed size, which
 * workstations share through range locks. Reads hand out unscrambled copies. An append holds the
 * lock on the count, an update the lock on its record; both note the change in the history first
 * and write to the names file after. openNamesFile has to come before the other member operations,
 * which otherwise throw. accountCount_ and damaged_ keep what an earlier call saw, so appends and
 * updates read the count anew.
 */
#include "store/names_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_error.h"
#include "store/account_history.h"
#include "store/little_endian.h"
#include "store/scramble.h"

namespace store {

namespace {

using platform::LockKind;
using platform::LockStatus;
using platform::RangeLock;

constexpr std::uint64_t countOffset = 0;
constexpr std::uint64_t largestFile = accountOffset(maxAccounts);

// The accounts a file of fileBytes holding count really has.
std::int32_t accountsPresent(std::int16_t count, std::uint64_t fileBytes) {
    if (count <= 0 || fileBytes < accountCountSize) return 0;
    const std::uint64_t whole = (fileBytes - accountCountSize) / accountRecordSize;
    // The smaller number wins: a count of 5 over three whole records gives 3, over six it gives 5.
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(whole, static_cast<std::uint64_t>(count)));
}

AccountRecord unscrambled(const std::byte* stored) {
    AccountRecord record;
    std::memcpy(&record, stored, accountRecordSize);
    unscrambleRecord(platform::bytesOf(record));
    return record;
}

// Every public operation ends here on a failed system call: no
// platform::FileError leaves the names file.
[[noreturn]] void failed(const platform::FileError& error) {
    throw NamesFileError(error.what(), error.error());
}

} // namespace

bool countFitsSize(std::int16_t count, std::uint64_t fileBytes) noexcept {
    if (count < 0) return false;
    const std::uint64_t records = fileBytes < accountCountSize ? 0 : fileBytes - accountCountSize;
    const std::uint64_t whole = records / accountRecordSize;
    const auto n = static_cast<std::uint64_t>(count);
    // For a count of 3, three whole records fit, with or without a part after them, and so do
    // exactly four; four and a part, or two, do not.
    return whole == n || (whole == n + 1 && records % accountRecordSize == 0);
}

void NamesFile::requireOpen() const {
    if (!file_) failed(platform::FileError("the names file is not open", EBADF));
}

std::int16_t NamesFile::readCount() const {
    sle16 count;
    if (file_.readAt(countOffset, platform::bytesOf(count)) < accountCountSize) return 0;
    return count;
}

// A bounded wait for an exclusive lock: busy is answered by a guard that
// holds nothing; any other refusal is an error, never "go on unlocked".
RangeLock NamesFile::lockRange(std::uint64_t offset, std::uint64_t length) const {
    RangeLock lock = RangeLock::wait(file_, offset, length, LockKind::exclusive, options_.lockWait);
    if (!lock.held() && lock.result().status != LockStatus::busy)
        throw platform::FileError("cannot lock " + file_.path(), lock.result().error);
    return lock;
}

void NamesFile::writeRecord(std::int32_t n, const AccountRecord& record) {
    AccountRecord stored = record;
    scrambleRecord(platform::bytesOf(stored));
    file_.writeAt(accountOffset(n), platform::bytesOf(stored));
    file_.flush();
}

void NamesFile::recordHistory(std::int32_t n, const std::optional<AccountRecord>& before,
                              const AccountRecord& after, bool hadData) {
    const std::vector<HistoryEvent> events =
        accountEvents(static_cast<std::uint16_t>(n), before, after, historyActor_);
    // A change that yields no event needs no history, even one that failed to open. Otherwise a
    // history that is not open stops the change here, before the names file is written, with the
    // errno that openNamesFile kept.
    if (events.empty()) return;
    if (!history_.isOpen())
        throw platform::FileError("cannot open the history beside " + file_.path(), historyError_);
    appendHistoryNow(history_, events, hadData, options_.lockWait);
}

void NamesFile::openNamesFile(const std::string& path, const FileOptions& options) try {
    if (file_) return;
    options_ = options;
    file_ = platform::SharedFile::open(path, platform::OpenMode::createIfMissing, *options_.sys);
    // Not an error yet: accounts can be read without the history, and recordHistory raises the
    // kept errno when a change needs it.
    if (!history_.open(historyPathBeside(path), file_, *options_.sys)) historyError_ = errno;
    try {
        // A file without a whole count is new (or was never finished): it
        // holds no account, so writing count 0 loses nothing. When another
        // workstation holds the count it is doing the same.
        if (file_.size() < accountCountSize) {
            RangeLock lock = lockRange(countOffset, accountCountSize);
            // The size is looked at again under the lock, as another workstation may have written
            // its count, and even accounts, since the first look; a zero would then hide them.
            if (lock.held() && file_.size() < accountCountSize) {
                const sle16 zero{0};
                file_.writeAt(countOffset, platform::bytesOf(zero));
                file_.flush();
            }
        }
        const std::int16_t count = readCount();
        const std::uint64_t size = file_.size();
        accountCount_ = accountsPresent(count, size);
        damaged_ = !countFitsSize(count, size);
    } catch (...) {
        // Closed again so that a later call starts afresh instead of returning at once on a
        // half-opened file.
        file_.close();
        throw;
    }
} catch (const platform::FileError& error) {
    failed(error);
}

std::optional<AccountRecord> NamesFile::readAccount(std::int32_t n) const try {
    requireOpen();
    if (n < 0 || n >= maxAccounts) return std::nullopt;
    std::byte stored[accountRecordSize];
    if (file_.readAt(accountOffset(n), stored) < accountRecordSize) return std::nullopt;
    // A record at or past the count is no account yet: an append writes it before it raises the
    // count.
    if (n >= readCount()) return std::nullopt;
    return unscrambled(stored);
} catch (const platform::FileError& error) {
    failed(error);
}

std::int16_t NamesFile::readStatedCount() const try {
    requireOpen();
    return readCount();
} catch (const platform::FileError& error) {
    failed(error);
}

std::vector<AccountRecord> NamesFile::readAllAccounts() try {
    requireOpen();
    const std::uint64_t wanted = std::min(file_.size(), largestFile);
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(wanted);
    // Count and records come from one read, and what follows goes by got, the bytes really read,
    // in case the file shrank after its size was taken.
    const std::size_t got = file_.readAt(0, std::span<std::byte>(bytes.get(), wanted));

    sle16 count;
    if (got >= accountCountSize) std::memcpy(&count, bytes.get(), accountCountSize);
    const std::int32_t present = accountsPresent(count, got);

    std::vector<AccountRecord> accounts;
    accounts.reserve(static_cast<std::size_t>(present));
    for (std::int32_t n = 0; n < present; ++n)
        accounts.push_back(unscrambled(bytes.get() + accountOffset(n)));
    accountCount_ = present;
    damaged_ = !countFitsSize(count, got);
    return accounts;
} catch (const platform::FileError& error) {
    failed(error);
}

AppendResult NamesFile::appendAccount(const AccountRecord& record, const Completion& complete) try {
    requireOpen();
    RangeLock lock = lockRange(countOffset, accountCountSize);
    if (!lock.held()) return {Outcome::busy};

    const std::int16_t count = readCount();
    // The count was read under the lock, so that two workstations cannot take the same number. One
    // that does not fit is refused: with 5 over three records, writing account 5 would leave 3 and
    // 4 as a gap.
    if (!countFitsSize(count, file_.size())) return {Outcome::damaged};
    if (count >= maxAccounts) return {Outcome::accountsFull};

    AccountRecord completed = record;
    // complete works on a copy while the lock is held, and may still decline: neither the history
    // nor the names file has been written by now.
    if (complete && !complete(completed)) return {Outcome::declined};
    recordHistory(count, std::nullopt, completed, count > 0);
    // The record first: until the raised count is written it lies beyond
    // the accounts, so a failure here leaves the file as it was.
    writeRecord(count, completed);
    // Accounts are numbered from 0: at a count of 7 the record goes into slot 7, the count becomes
    // 8 and the answer is 7.
    const sle16 raised{static_cast<std::int16_t>(count + 1)};
    file_.writeAt(countOffset, platform::bytesOf(raised));
    file_.flush();
    accountCount_ = count + 1;
    return {Outcome::done, count};
} catch (const platform::FileError& error) {
    failed(error);
}

Outcome NamesFile::updateAccount(std::int32_t n,
                                 const std::function<void(AccountRecord&)>& change) try {
    requireOpen();
    if (n < 0 || n >= maxAccounts) return Outcome::noSuchAccount;
    RangeLock lock = lockRange(accountOffset(n), accountRecordSize);
    if (!lock.held()) return Outcome::busy;

    // Read after the lock is held, so that change works on the newest record and undoes no other
    // workstation's update.
    std::optional<AccountRecord> record = readAccount(n);
    if (!record) return Outcome::noSuchAccount;
    const AccountRecord before = *record;
    change(*record);
    recordHistory(n, before, *record, true);
    writeRecord(n, *record);
    return Outcome::done;
} catch (const platform::FileError& error) {
    failed(error);
}

Outcome NamesFile::updateAccountExclusively(std::int32_t n,
                                            const std::function<void(AccountRecord&)>& change) try {
    requireOpen();
    if (n < 0 || n >= maxAccounts) return Outcome::noSuchAccount;
    // This is the lock appendAccount takes, so no account is added and no other exclusive update
    // runs while change does. It comes before the record's lock; callers taking the two in
    // different orders could each hold what the other waits for.
    RangeLock countLock = lockRange(countOffset, accountCountSize);
    if (!countLock.held()) return Outcome::busy;
    return updateAccount(n, change);
} catch (const platform::FileError& error) {
    failed(error);
}

NamesSnapshot readNamesSnapshot(const std::string& path, const FileOptions& options) try {
    return readNamesSnapshot(
        platform::SharedFile::open(path, platform::OpenMode::readOnly, *options.sys));
} catch (const platform::FileError& error) {
    failed(error);
}

NamesSnapshot readNamesSnapshot(const platform::SharedFile& file) try {
    const std::uint64_t wanted = std::min(file.size(), largestFile);
    auto bytes = std::make_unique_for_overwrite<std::byte[]>(wanted);
    const std::size_t got = file.readAt(0, std::span<std::byte>(bytes.get(), wanted));

    NamesSnapshot snapshot;
    sle16 count{0};
    if (got >= accountCountSize) std::memcpy(&count, bytes.get(), accountCountSize);
    // Kept as stated, though accounts may hold fewer, so that a check can compare the two.
    snapshot.count = count;
    const std::int32_t present = accountsPresent(count, got);
    snapshot.accounts.reserve(static_cast<std::size_t>(present));
    for (std::int32_t n = 0; n < present; ++n)
        snapshot.accounts.push_back(unscrambled(bytes.get() + accountOffset(n)));
    return snapshot;
} catch (const platform::FileError& error) {
    failed(error);
}

bool namesFileHoldsAccounts(const std::string& path, const FileOptions& options) {
    try {
        const platform::SharedFile file =
            platform::SharedFile::tryOpen(path, platform::OpenMode::readOnly, *options.sys);
        // Doubt answers true: an open that fails for another reason than a missing file, a failed
        // read, a negative count. A missing file, one without a whole count and a count of 0
        // answer false.
        if (!file.isOpen()) return errno != ENOENT;
        sle16 count{0};
        if (file.readAt(countOffset, platform::bytesOf(count)) < accountCountSize) return false;
        return count != 0;
    } catch (const platform::FileError&) {
        return true;
    }
}

} // namespace store
