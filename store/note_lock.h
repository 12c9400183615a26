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

namespace store {

inline constexpr std::uint64_t noteLockOffset = 0;
inline constexpr std::uint64_t noteLockLength = 18;

enum class NoteFileStatus {
    ok,
    openFailed,  // the file could not be opened (error holds errno)
    lockBusy,    // the lock stayed busy for the whole wait
    lockFailed,  // the lock could not be taken at all (ENOLCK, ...)
    writeFailed, // the note could not be written or flushed; nothing was added
};

struct NoteFileResult {
    NoteFileStatus status = NoteFileStatus::ok;
    int error = 0; // errno, where there is one
    bool ok() const noexcept { return status == NoteFileStatus::ok; }
};

// Opens path (mode) into file and takes the note lock into lock. On success
// the lock is held on the file that path names now. On failure neither is
// held. The lock wait of options covers all reopenings. file and lock keep their addresses, so lock
// stays valid; release lock before file is closed.
NoteFileResult lockCurrentNoteFile(platform::SharedFile& file, platform::RangeLock& lock,
                                   const std::string& path, platform::OpenMode mode,
                                   const FileOptions& options = {});

} // namespace store
