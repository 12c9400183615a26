#pragma once
// Compaction: the note file is replaced by a copy without the done notes.

#include <cstdint>
#include <string>

#include "store/note_lock.h"

namespace notifier {

struct CompactionResult {
    bool replaced = false;
    // Empty, or why the note file was left as it was; when replaced, why the
    // replacement may not survive a crash.
    std::string problem;
};

// Copies every note of notePath that is not done, and not one of account's
// with a meaningless code, to a new file with a unique name in the same
// directory, which then replaces the note file by an atomic rename. The note
// lock is held from the first read to the rename, so a note appended meanwhile
// waits and then goes into the new file; the directory is flushed after the
// rename. A trailing fragment is dropped. When anything fails, the new file is
// removed and the note file is not touched. A missing note file is nothing to
// compact (no problem).
CompactionResult compactNoteFile(const std::string& notePath, std::uint16_t account,
                                 const store::FileOptions& options = {});

} // namespace notifier
