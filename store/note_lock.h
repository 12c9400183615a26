#pragma once
// The note lock: bytes 0 to 17 of bl_note.dat. It serialises every change of
// the file's length: appends from all workstations and blalarm's compaction,
// which replaces the file by a rename while it holds the lock.
//
// Because a compaction replaces the file under its name, a lock taken on a
// handle opened earlier may be a lock on a file that no longer has a name.
// lockCurrentNoteFile therefore checks, once the lock is held, that the open
// file is still the one the name names, and opens the name again if not.

#include <cstdint>
#include <string>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "platform/sys_calls.h"
#include "store/file_options.h"
#include "store/outcome.h"
#include "store/store_error.h"

namespace store {

inline constexpr std::uint64_t noteLockOffset = 0;
inline constexpr std::uint64_t noteLockLength = 18;

// The note file could not be opened, locked or written. what() names the
// step and the file ("cannot open PATH"); error() is errno.
class NoteFileError : public StoreError {
  public:
    NoteFileError(const std::string& message, int error) : StoreError(message), error_(error) {}
    int error() const noexcept { return error_; }

  private:
    int error_;
};

class NoteOpenError : public NoteFileError {
  public:
    NoteOpenError(const std::string& path, int error)
        : NoteFileError("cannot open " + path, error) {}
};

// The lock call itself failed (ENOLCK, ...).
class NoteLockError : public NoteFileError {
  public:
    NoteLockError(const std::string& path, int error)
        : NoteFileError("cannot lock " + path, error) {}
};

// The note could not be written or flushed; nothing was added.
class NoteWriteError : public NoteFileError {
  public:
    NoteWriteError(const std::string& path, int error)
        : NoteFileError("cannot write " + path, error) {}
};

// Opens path (mode) into file and takes the note lock into lock: done with
// the lock held on the file that path names now, or busy when the lock
// stayed busy for the whole wait (the lock wait of options covers all
// reopenings). Throws NoteOpenError or NoteLockError. Unless done, neither
// is held. file and lock keep their addresses, so lock stays valid; release
// lock before file is closed.
Outcome lockCurrentNoteFile(platform::SharedFile& file, platform::RangeLock& lock,
                            const std::string& path, platform::OpenMode mode,
                            const FileOptions& options = {});

} // namespace store
