/*
 * Runs notifier::compactNoteFile on real note files in temporary directories and checks whether
 * the file was replaced, what problem is said, and which bytes and files are left. Apart from the
 * lock test and the missing file, the cases hand in a subclass of platform::SysCalls through
 * FileOptions::sys. Such a subclass forwards to the real calls and steps in just where a test
 * needs a failure or a record, so the results on disk are genuine. The notes are chosen so that a
 * finished compaction for account 0 shows: D notes go and C notes stay.
 */
#include "notifier/note_compaction.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "tests/store/note_test_files.h"

namespace {

using note_test::longAgo;
using note_test::noteBytes;
using note_test::readFile;
using note_test::TempDir;
using note_test::writeFile;
using namespace std::chrono_literals;

// A failed case prints its step as the position here, from 0 for mkstemp to 4 for rename.
enum class Failing { mkstemp, pwrite, fdatasync, close, rename };

// The real system calls, with one of the compaction's steps failing.
class FailingSysCalls : public platform::SysCalls {
  public:
    explicit FailingSysCalls(Failing step) : step_(step) {}
    int mkstemp(char* pathTemplate) override {
        return fail(Failing::mkstemp, EACCES) ? -1 : SysCalls::mkstemp(pathTemplate);
    }
    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override {
        if (fail(Failing::pwrite, ENOSPC)) return -1;
        return SysCalls::pwrite(fd, buf, count, offset);
    }
    int fdatasync(int fd) override {
        return fail(Failing::fdatasync, EIO) ? -1 : SysCalls::fdatasync(fd);
    }
    // The real close runs first even when a failure is wanted, so no descriptor leaks, and errno
    // is set after it, where the real call can't overwrite it. The note file's handle keeps its
    // real result: the failure is meant for the new file.
    int close(int fd) override {
        const int result = SysCalls::close(fd);
        return fail(Failing::close, EIO) && fd != noteFd_ ? -1 : result;
    }
    int rename(const char* from, const char* to) override {
        return fail(Failing::rename, EXDEV) ? -1 : SysCalls::rename(from, to);
    }
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SysCalls::open(path, flags, mode);
        // A failed open leaves noteFd_ at -1, so the first open that succeeds is the one
        // remembered.
        if (noteFd_ < 0) noteFd_ = fd; // the note file's own handle, opened first
        return fd;
    }

  private:
    bool fail(Failing step, int error) const {
        if (step != step_) return false;
        errno = error;
        return true;
    }
    Failing step_;
    int noteFd_ = -1;
};

std::size_t filesIn(const std::filesystem::path& dir) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

TEST(NoteCompaction, AFailingStepLeavesTheNoteFileAsItWas) {
    for (const Failing step :
         {Failing::mkstemp, Failing::pwrite, Failing::fdatasync, Failing::close, Failing::rename}) {
        TempDir dir;
        // Success would drop the D note, so unchanged bytes prove that no step before the failing
        // one touched the file in place.
        const std::string before = noteBytes(longAgo, 5, 'D') + noteBytes(longAgo, 6, 'C');
        writeFile(dir.notePath(), before);
        FailingSysCalls sys(step);
        store::FileOptions options;
        options.sys = &sys;
        const notifier::CompactionResult result =
            notifier::compactNoteFile(dir.notePath(), 0, options);
        EXPECT_FALSE(result.replaced) << static_cast<int>(step);
        EXPECT_FALSE(result.problem.empty()) << static_cast<int>(step);
        EXPECT_EQ(readFile(dir.notePath()), before) << static_cast<int>(step);
        EXPECT_EQ(filesIn(dir.path()), 1u) << static_cast<int>(step) << ": a stray new file";
    }
}

// The steps of a compaction that make it durable, in their order.
class SyncOrderSysCalls : public platform::SysCalls {
  public:
    std::vector<std::string> steps;
    int fsyncError = 0;

    int rename(const char* from, const char* to) override {
        steps.push_back("rename");
        return SysCalls::rename(from, to);
    }
    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_DIRECTORY) != 0) steps.push_back("open directory");
        return SysCalls::open(path, flags, mode);
    }
    // Recorded before the outcome is known, so a failing fsync appears in steps too; fsyncError 0
    // means the real call.
    int fsync(int fd) override {
        steps.push_back("fsync");
        if (fsyncError == 0) return SysCalls::fsync(fd);
        errno = fsyncError;
        return -1;
    }
};

TEST(NoteCompaction, TheDirectoryIsFlushedAfterTheRenameAndAFailureIsSaid) {
    for (const int error : {0, EIO}) {
        TempDir dir;
        writeFile(dir.notePath(), noteBytes(longAgo, 5, 'D') + noteBytes(longAgo, 6, 'C'));
        SyncOrderSysCalls sys;
        sys.fsyncError = error;
        store::FileOptions options;
        options.sys = &sys;
        const notifier::CompactionResult result =
            notifier::compactNoteFile(dir.notePath(), 0, options);
        // Both runs expect replaced to be true: by the time fsync fails, the rename has already
        // put the new contents in place, so the failure can only be told in problem.
        EXPECT_TRUE(result.replaced);
        EXPECT_EQ(sys.steps, (std::vector<std::string>{"rename", "open directory", "fsync"}));
        EXPECT_EQ(readFile(dir.notePath()), noteBytes(longAgo, 6, 'C'));
        if (error == 0)
            EXPECT_EQ(result.problem, "");
        else
            EXPECT_NE(result.problem.find("was not saved"), std::string::npos) << result.problem;
    }
}

TEST(NoteCompaction, ALockHeldElsewhereIsWaitedForThenTheFileIsLeftAlone) {
    TempDir dir;
    const std::string before = noteBytes(longAgo, 5, 'D');
    writeFile(dir.notePath(), before);
    platform::SharedFile other =
        platform::SharedFile::open(dir.notePath(), platform::OpenMode::existing);
    // Both handles belong to this process, so the test depends on locks owned by the open file;
    // classic POSIX record locks do not conflict within one process.
    platform::RangeLock held = platform::RangeLock::attempt(other, 0, 18);
    ASSERT_TRUE(held.held());

    store::FileOptions options;
    options.lockWait = platform::WaitPolicy{40ms, 1ms, 5ms};
    const notifier::CompactionResult result = notifier::compactNoteFile(dir.notePath(), 0, options);
    EXPECT_FALSE(result.replaced);
    EXPECT_NE(result.problem.find("locked"), std::string::npos) << result.problem;
    EXPECT_EQ(readFile(dir.notePath()), before);

    // With the lock gone the same options succeed, and since the only note is a D note the file
    // ends up empty.
    held.release();
    EXPECT_TRUE(notifier::compactNoteFile(dir.notePath(), 0, options).replaced);
    EXPECT_EQ(readFile(dir.notePath()), "");
}

// The note file refused at its open (EACCES) or its lock call (ENOLCK).
class RefusingSysCalls : public platform::SysCalls {
  public:
    int openError = 0, lockError = 0;
    int open(const char* path, int flags, mode_t mode) override {
        if (openError != 0) return errno = openError, -1;
        return SysCalls::open(path, flags, mode);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
        // Unlocking is let through, so lockError refuses the taking of a lock and not its release.
        if (lockError != 0 && lock->l_type != F_UNLCK) return errno = lockError, -1;
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// A missing note file holds no notes; one that cannot be opened or locked is
// said with its name and why, and left alone.
TEST(NoteCompaction, ANoteFileThatCannotBeOpenedOrLockedIsSaid) {
    struct Case {
        int openError, lockError;
        const char* problem; // before the path
    } const cases[] = {{EACCES, 0, "cannot open "}, {0, ENOLCK, "cannot lock "}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string before = noteBytes(longAgo, 5, 'D');
        writeFile(dir.notePath(), before);
        RefusingSysCalls sys;
        sys.openError = c.openError;
        sys.lockError = c.lockError;
        const notifier::CompactionResult result =
            notifier::compactNoteFile(dir.notePath(), 0, {.sys = &sys});
        EXPECT_FALSE(result.replaced);
        // One of the two errors is 0 in each case, so the sum is the one that was set: EACCES + 0,
        // then 0 + ENOLCK.
        EXPECT_EQ(result.problem, c.problem + dir.notePath() + ": " +
                                      platform::errorText(c.openError + c.lockError));
        EXPECT_EQ(readFile(dir.notePath()), before);
    }
    TempDir empty;
    const notifier::CompactionResult missing = notifier::compactNoteFile(empty.notePath(), 0, {});
    // replaced is false here without a failure, so a caller has to look at problem to tell the two
    // apart.
    EXPECT_FALSE(missing.replaced);
    EXPECT_EQ(missing.problem, "");
}

// Records what the leftovers' sweep lists and removes.
class SweepSysCalls : public platform::SysCalls {
  public:
    int listings = 0;
    std::vector<std::string> unlinked;
    DIR* opendir(const char* path) override {
        ++listings;
        return SysCalls::opendir(path);
    }
    int unlink(const char* path) override {
        unlinked.emplace_back(path);
        return SysCalls::unlink(path);
    }
};

TEST(NoteCompaction, RemovesNewFilesThatDeadCompactionsLeftOnceAMinuteOld) {
    TempDir dir;
    writeFile(dir.notePath(), noteBytes(longAgo, 5, 'C'));
    // The time is set back after the write, because writing would make the file new again.
    const auto aged = [&](const std::string& name, std::chrono::seconds age) {
        const std::string path = (dir.path() / name).string();
        writeFile(path, "x");
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
        return path;
    };
    // Shaped like mkstemp's result, the note file's name with a dot and six characters, and at 120
    // s past the one-minute limit.
    const std::string stale = aged("bl_note.dat.Ab3xYz", 120s);
    const std::string fresh = aged("bl_note.dat.Qw9eRt", 5s); // a compaction may still run
    const std::string other = aged("bl_note.dat.keep", 120s); // not mkstemp's shape
    const std::string names = aged("bl_names.dat", 120s);
    SweepSysCalls sys;
    ASSERT_TRUE(notifier::compactNoteFile(dir.notePath(), 0, {.sys = &sys}).replaced);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(sys.listings, 1);
    // The run's own new file is missing from this list because it was renamed, not unlinked.
    EXPECT_EQ(sys.unlinked, std::vector<std::string>{stale});
    for (const std::string& kept : {fresh, other, names, dir.notePath()})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    // No note was dropped, yet the file was replaced: replaced reports the rename, not that the
    // contents changed.
    EXPECT_EQ(readFile(dir.notePath()), noteBytes(longAgo, 5, 'C'));
}

} // namespace
