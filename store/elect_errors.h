#pragma once
// What can go wrong with bl_elects.dat. Each error's what() is the text of the
// box the user is shown. A failed read, write or lock call ends the program
// (exitCode()) after its box; the others leave the user where they were.

#include <string>

#include "store/store_error.h"

namespace store {

// A failure after which the program cannot go on with the elect file.
class ElectFailure : public StoreError {
  public:
    ElectFailure(const std::string& message, int exitCode, int error)
        : StoreError(message), exitCode_(exitCode), error_(error) {}
    int exitCode() const noexcept { return exitCode_; }
    int error() const noexcept { return error_; } // errno, 0 for a short read or write

  private:
    int exitCode_;
    int error_;
};

inline constexpr int electFailureExitCode = 3;
inline constexpr int electCreateFailureExitCode = 254;

// A read that did not deliver a whole record (I/O error, beyond the end).
class ElectReadError : public ElectFailure {
  public:
    explicit ElectReadError(int error = 0)
        : ElectFailure("Unable to read elect file.", electFailureExitCode, error) {}
};

// A write that did not take a whole record, or a flush that failed.
class ElectWriteError : public ElectFailure {
  public:
    explicit ElectWriteError(int error = 0)
        : ElectFailure("Unable to write elect file.", electFailureExitCode, error) {}
};

// The lock call itself failed (no lock manager, ...): going on unlocked could
// lose other workstations' changes.
class ElectLockError : public ElectFailure {
  public:
    explicit ElectLockError(int error)
        : ElectFailure("Unable to lock elect file.", electFailureExitCode, error) {}
};

// The file could neither be opened nor created; the program ends at once.
class ElectOpenError : public ElectFailure {
  public:
    explicit ElectOpenError(int error)
        : ElectFailure("Unable to create elect file.", electCreateFailureExitCode, error) {}
};

// A link or count in the file points where it must not (a damaged file).
// Nothing has been written when it is thrown.
class LinkError : public StoreError {
  public:
    LinkError() : StoreError("Link Error") {}
};

// Another workstation held the header lock for longer than the bounded wait.
// The operation was abandoned before anything was written.
class LockBusy : public StoreError {
  public:
    LockBusy() : StoreError("Another workstation is changing the elect file. Please try again.") {}
};

// No room: record numbers end at 65,535, entry counts likewise.
class ElectFull : public StoreError {
  public:
    using StoreError::StoreError;
};

} // namespace store
