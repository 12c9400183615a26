#include "store/note_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace store {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Each pass that finds the file replaced means a compaction finished; this
// many in one wait only happens when something is badly wrong.
constexpr int maxReopenings = 64;

platform::WaitPolicy remainingWait(const platform::WaitPolicy& policy,
                                   steady_clock::time_point deadline) {
    platform::WaitPolicy left = policy;
    const auto rest = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
    left.total = std::max(rest, milliseconds{0});
    return left;
}

} // namespace

Outcome lockCurrentNoteFile(platform::SharedFile& file, platform::RangeLock& lock,
                            const std::string& path, platform::OpenMode mode,
                            const FileOptions& options) {
    const auto deadline = steady_clock::now() + options.lockWait.total;
    for (int pass = 0; pass < maxReopenings; ++pass) {
        lock.release();
        file = platform::SharedFile::tryOpen(path, mode, *options.sys);
        if (!file.isOpen()) throw NoteOpenError(path, errno);

        lock = platform::RangeLock::wait(file, noteLockOffset, noteLockLength,
                                         platform::LockKind::exclusive,
                                         remainingWait(options.lockWait, deadline));
        const platform::LockResult result = lock.result();
        if (result.status == platform::LockStatus::busy) break;
        if (!result.acquired()) {
            file.close();
            throw NoteLockError(path, result.error);
        }
        if (file.isSameFileAs(path)) return Outcome::done;
        // Replaced while we waited: what we locked has no name any more.
    }
    lock.release();
    file.close();
    return Outcome::busy;
}

} // namespace store
