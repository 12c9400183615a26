#pragma once
// bl_names.dat: every account of the group. Little-endian:
//
//   offset     | size | field
//   -----------+------+-------------------------------------------------------
//            0 |    2 | accountCount: signed, number of records that follow
//   2 + 50 * n |   50 | record n: the AccountRecord of account n, scrambled
//
// An account's number is the index of its record; accounts are never
// deleted or moved. Locks: bytes 0..1 guard the count and the slot after the
// last record (appendAccount), the 50 bytes of a record guard its rewrite.
// Readers take no lock: a record is flushed before the count that covers it
// is written, so a count read from the file never covers an unwritten one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/account_record.h"
#include "store/file_options.h"
#include "store/history_file.h"
#include "store/outcome.h"
#include "store/store_error.h"

namespace store {

// The 16-bit count allows accounts 0 to 32,766.
inline constexpr std::int32_t maxAccounts = 32767;
inline constexpr std::uint64_t accountCountSize = 2;

constexpr std::uint64_t accountOffset(std::int32_t n) {
    return accountCountSize + accountRecordSize * static_cast<std::uint64_t>(n);
}

// A read, write or lock call on the names file failed. what() says what was
// being done and the system's text for error().
class NamesFileError : public StoreError {
  public:
    NamesFileError(const std::string& message, int error) : StoreError(message), error_(error) {}
    int error() const noexcept { return error_; }

  private:
    int error_;
};

// A record is written before the count that covers it, so a count of n is
// sound with n whole records (and perhaps part of one more) or with n + 1
// (an account creation cut short before its count, whose slot the next
// creation takes). Any other count, or a negative one, is damage: the slot
// it names may hold an account.
bool countFitsSize(std::int16_t count, std::uint64_t fileBytes) noexcept;

struct AppendResult {
    // done, busy (another workstation held the count through the whole
    // wait), accountsFull, damaged (the count does not fit the file's size)
    // or declined (the caller's completion declined)
    Outcome status;
    std::int16_t accountNumber = -1; // the new account's number when done
    bool done() const noexcept { return status == Outcome::done; }
};

class NamesFile {
  public:
    // Opens the file through options (which the file keeps for its later
    // calls), creating it with count 0 (under the lock of bytes
    // 0..1) when it is missing or holds no count yet, and reads the count.
    // Does nothing once the file is open. Throws NamesFileError.
    void openNamesFile(const std::string& path, const FileOptions& options = {});
    bool isOpen() const noexcept { return file_.isOpen(); }

    // Account n as the file holds it now, unscrambled; none when n is not an
    // account of the file (negative, beyond the count, or not wholly
    // present). No lock. Throws NamesFileError.
    std::optional<AccountRecord> readAccount(std::int32_t n) const;

    // The count the file states now, from one read of its two bytes; no
    // lock (a count never covers an unwritten record). 0 for a file too
    // short to hold one. Throws NamesFileError.
    std::int16_t readStatedCount() const;

    // Every account present, unscrambled, in number order, from one read of
    // the file. The count is read anew each call: a negative count gives
    // none, one beyond the records present gives those present. Sets
    // accountCount() and damaged(). No lock. Throws NamesFileError.
    std::vector<AccountRecord> readAllAccounts();

    // Stores record after the last account: under the lock of bytes 0..1,
    // re-reads the count, refuses a count that does not fit the file's size
    // (damaged), records the account in the history, writes the record at
    // that slot, then the raised count, flushing each. complete, when given, runs under the same
    // lock once the slot is known to be free, and finishes the record; when it answers false
    // nothing is written (declined). So whatever complete decides happens in the order of the
    // account numbers. Throws NamesFileError on I/O and lock errors, and what complete throws.
    using Completion = std::function<bool(AccountRecord&)>;
    AppendResult appendAccount(const AccountRecord& record, const Completion& complete = {});

    // Reads account n under the lock of its 50 bytes, applies change,
    // records what changed in the history and writes it back, flushed,
    // before unlocking: fields that change does not
    // touch keep what other workstations wrote. Answers done, busy (another
    // workstation held the record through the whole wait) or noSuchAccount
    // (n is not an account of the file). If change throws, nothing is
    // written. Throws NamesFileError.
    Outcome updateAccount(std::int32_t n, const std::function<void(AccountRecord&)>& change);

    // As updateAccount, with the count's lock (bytes 0..1) held around it
    // too: no account is appended meanwhile, nor changed by another caller
    // of this, so what change reads of the other accounts (a name it must
    // not repeat) stays true until the write. Busy when either lock is.
    // Locks are taken in the order the count, then the record.
    Outcome updateAccountExclusively(std::int32_t n,
                                     const std::function<void(AccountRecord&)>& change);

    // The account the history names for this workstation's changes from
    // now on (historyNoAccount: the account changed or created).
    void setHistoryActor(std::uint16_t account) noexcept { historyActor_ = account; }

    // The workstation's account count: the accounts found by the last open
    // or readAllAccounts, raised by this workstation's appends.
    std::int32_t accountCount() const noexcept { return accountCount_; }
    // The last open or readAllAccounts found a count that does not fit the
    // file's size (countFitsSize).
    bool damaged() const noexcept { return damaged_; }

  private:
    void requireOpen() const;
    std::int16_t readCount() const;
    platform::RangeLock lockRange(std::uint64_t offset, std::uint64_t length) const;
    void writeRecord(std::int32_t n, const AccountRecord& record);
    // The change's history records, flushed before the change is written.
    void recordHistory(std::int32_t n, const std::optional<AccountRecord>& before,
                       const AccountRecord& after, bool hadData);

    FileOptions options_;
    platform::SharedFile file_;
    HistoryFile history_;
    int historyError_ = 0; // errno when the history could not be opened
    std::uint16_t historyActor_ = historyNoAccount;
    std::int32_t accountCount_ = 0;
    bool damaged_ = false;
};

// The names file as it stands, for a program that only reads: opened for
// reading only, never created, written or locked (a record is flushed
// before the count that covers it, so the count never covers an unwritten
// record).
struct NamesSnapshot {
    std::int16_t count = 0;              // the count the file states
    std::vector<AccountRecord> accounts; // the accounts present, unscrambled, in number order
    // Every account the count states is present.
    bool whole() const noexcept {
        return count >= 0 && accounts.size() == static_cast<std::size_t>(count);
    }
};

// Throws NamesFileError, also when the file is missing.
NamesSnapshot readNamesSnapshot(const std::string& path, const FileOptions& options = {});
// The same from the file already open. Throws NamesFileError.
NamesSnapshot readNamesSnapshot(const platform::SharedFile& file);

// Whether the names file states any account: false when it is missing or
// its count is zero, true also when it cannot be read (the safe side for
// the defaults of a lost setup file). Unlocked; never throws.
bool namesFileHoldsAccounts(const std::string& path, const FileOptions& options = {});

} // namespace store
