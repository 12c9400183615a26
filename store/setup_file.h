#pragma once
// bl_setup.dat: one scrambled SetupRecord. The file is opened and closed
// around each use. Writers hold the lock of bytes 0..27 while they write;
// readers take it shared, so a read never sees half a write (with the
// scrambling chain, a torn record would be garbage in every field).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/file_options.h"
#include "store/outcome.h"
#include "store/setup_record.h"
#include "store/store_error.h"

namespace store {

// The file could not be opened, locked or written: nothing was saved.
class SetupWriteError : public StoreError {
  public:
    explicit SetupWriteError(int error)
        : StoreError("Unable to write setup file."), error_(error) {}
    int error() const noexcept { return error_; } // errno, 0 for a short write

  private:
    int error_;
};

// The record a setup file made afresh takes: every privilege for the first
// account of an empty names file; once accounts exist, the same without the
// two manager bits (0xFFE7), so that a lost file never makes a newcomer a
// manager.
SetupRecord freshSetup(bool accountsExist);

// The settings as the file holds them now. A missing file is created with
// freshSetup(accountsExist) (never over an existing one, even when two
// workstations start at once); a file shorter than a record (a kill while it
// was first written) is rewritten with it under the lock of bytes 0..27,
// held exclusively; a file that exists but cannot be read or written is
// left alone and the fresh record is used. Reads under the lock, shared.
SetupRecord loadSetup(const std::string& path, bool accountsExist, const FileOptions& options = {});

// The record the file holds, for a program that only reads: never created,
// written or repaired, read under the lock held shared (unlocked when it
// stays busy). None when the file is missing, shorter than a record or
// unreadable.
std::optional<SetupRecord> readSetupSnapshot(const std::string& path,
                                             const FileOptions& options = {});

// Writes record (creating the file if it is missing) under the lock of
// bytes 0..27 and flushes before unlocking. Answers done, or busy when
// another workstation held the lock for the whole wait. Throws
// SetupWriteError.
Outcome saveSetup(const std::string& path, const SetupRecord& record,
                  const FileOptions& options = {});

// Changes the settings in place: under the lock of bytes 0..27, held
// exclusively, reads the record the file holds now, applies change, appends
// the fields that changed to the history beside path (bl_history.dat, its
// lock taken last) as actor's change, and writes the record back, flushed,
// before unlocking. So a change decided over a dialog goes over the file as
// it is by then, and what other workstations saved meanwhile in the fields
// change leaves alone survives. A missing or short file is created (change
// then applies to freshSetup(true): whoever changes the settings holds an
// account). A history that cannot be opened or appended to leaves the file
// as it was (SetupWriteError). Answers the record as written in *written
// when done. Answers and throws as saveSetup.
Outcome updateSetup(const std::string& path, std::uint16_t actor,
                    const std::function<void(SetupRecord&)>& change, SetupRecord* written = nullptr,
                    const FileOptions& options = {});

// What a new account receives: newAccountPrivileges as the file holds it.
// The manager bits are then cleared in the file (AND 0xFFE7) within the
// same hold of the lock, so two accounts created at once cannot both
// receive them; the history beside path records that change (made by no
// account yet) before it is written. privileges is valid whatever status
// says; when status is busy the file is unchanged. When the record read
// under the lock disallows new accounts, nothing is claimed or written
// (disallowed). A missing or short file counts as
// freshSetup(accountsExist), which the caller decides under the names
// file's count lock. Throws SetupWriteError.
struct PrivilegeClaim {
    std::uint16_t privileges;
    Outcome status;
    bool disallowed = false;
};
PrivilegeClaim claimNewAccountPrivileges(const std::string& path, bool accountsExist,
                                         const FileOptions& options = {});

inline constexpr std::uint16_t managerBitsCleared = 0xFFE7;

} // namespace store
