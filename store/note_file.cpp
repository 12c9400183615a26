#include "store/note_file.h"

#include <cerrno>

#include "platform/file_error.h"

namespace store {

namespace {

// Cuts the file back to length. Needs the note lock held, so that no other
// writer's record is cut.
bool truncateTo(platform::SharedFile& file, std::uint64_t length) {
    int result;
    do {
        result = file.sys().ftruncate(file.fd(), static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Needs the note lock held. A file whose length is not a whole number of
// records ends in the fragment of a torn write; appending after it would put
// every later note out of step, so the fragment is dropped first.
void appendLocked(platform::SharedFile& file, const std::string& path, const NoteRecord& note) {
    std::uint64_t length = 0;
    try {
        length = file.size();
    } catch (const platform::FileError& error) {
        throw NoteWriteError(path, error.error());
    }
    const std::uint64_t whole = length - length % noteRecordSize;
    if (whole != length && !truncateTo(file, whole)) throw NoteWriteError(path, errno);
    try {
        file.append(platform::bytesOf(note));
        file.flush();
    } catch (const platform::FileError& error) {
        // Leave no half record behind (a short write before ENOSPC, say).
        truncateTo(file, whole);
        throw NoteWriteError(path, error.error());
    }
}

} // namespace

Outcome appendNote(const std::string& notePath, std::string_view dueHour, std::uint16_t account,
                   char code, const FileOptions& options) {
    const NoteRecord note = makeNote(dueHour, account, code);
    platform::SharedFile file;
    platform::RangeLock lock;
    const Outcome locked =
        lockCurrentNoteFile(file, lock, notePath, platform::OpenMode::appendOnly, options);
    if (locked != Outcome::done) return locked;
    appendLocked(file, notePath, note);
    return Outcome::done;
}

} // namespace store
