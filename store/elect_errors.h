#pragma once
// What can go wrong with bl_elects.dat. A failed read, write or lock call
// (ElectFailure) and a damaged link (LinkError) are thrown: each one's what()
// is the text of the box the user is shown. What other workstations may
// cause at any time (the header lock busy through the whole wait, an issue
// settled meanwhile) and the file's limits are the Outcome an operation
// answers; nothing has been written then.

#include <string>

#include "store/outcome.h"
#include "store/store_error.h"

namespace store {

// A failure after which the program cannot go on with the elect file.
class ElectFailure : public StoreError {
  public:
    ElectFailure(const std::string& message, int error) : StoreError(message), error_(error) {}
    int error() const noexcept { return error_; } // errno, 0 for a short read or write

  private:
    int error_;
};

// A read that did not deliver a whole record (I/O error, beyond the end).
class ElectReadError : public ElectFailure {
  public:
    explicit ElectReadError(int error = 0) : ElectFailure("Unable to read elect file.", error) {}
};

// A write that did not take a whole record, or a flush that failed.
class ElectWriteError : public ElectFailure {
  public:
    explicit ElectWriteError(int error = 0) : ElectFailure("Unable to write elect file.", error) {}
};

// The lock call itself failed (no lock manager, ...): going on unlocked could
// lose other workstations' changes.
class ElectLockError : public ElectFailure {
  public:
    explicit ElectLockError(int error) : ElectFailure("Unable to lock elect file.", error) {}
};

// The file could neither be opened nor created.
class ElectOpenError : public ElectFailure {
  public:
    explicit ElectOpenError(int error) : ElectFailure("Unable to create elect file.", error) {}
};

// A link or count in the file points where it must not (a damaged file).
// Nothing has been written when it is thrown.
class LinkError : public StoreError {
  public:
    LinkError() : StoreError("Link Error") {}
};

} // namespace store
