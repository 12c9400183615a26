#pragma once
// Appending notes to bl_note.dat. The main program keeps nothing of the note
// file open: each note opens the file, appends one record under the note lock
// and closes it again.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/note_lock.h"
#include "store/note_record.h"

namespace store {

// Appends one note for account, due from dueHour, about code, to the note file
// at notePath (created if missing). Waits a bounded time for the note lock and
// follows a compaction that replaced the file meanwhile. The record goes out
// in one write and is flushed before the lock is released. Answers done, or
// busy when the note lock stayed busy; throws NoteFileError when the file
// cannot be opened, locked or written. Unless done, the file is left as it
// was.
Outcome appendNote(const std::string& notePath, std::string_view dueHour, std::uint16_t account,
                   char code, const FileOptions& options = {});

} // namespace store
