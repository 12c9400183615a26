/*
 * Exercises store::appendNote on real files in a temporary directory and compares the resulting
 * bytes with records built by noteBytes, so the layout is not checked against itself. Conditions
 * that are hard to bring about, such as a disk filling up or a file replaced during a wait, come
 * from SysCalls subclasses handed in through FileOptions::sys, which override one call and forward
 * to the real one. The outcomes told apart are done, busy and a thrown error carrying errno. Tests
 * for refused or failed appends also check that the earlier content is still there unchanged.
 */
#include "store/note_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include "platform/range_lock.h"
#include "platform/shared_file.h"
#include "store/note_record.h"
#include "tests/platform/lock_holder.h"
#include "tests/store/note_test_files.h"

namespace {

using note_test::noteBytes;
using note_test::readFile;
using note_test::TempDir;
using note_test::writeFile;
using namespace std::chrono_literals;

platform::WaitPolicy briefWait() {
    return platform::WaitPolicy{50ms, 1ms, 5ms};
}

TEST(NoteFile, FirstNoteCreatesTheFileAndEveryRecordIsNineteenBytes) {
    TempDir dir;
    // 10, 13 and 26 put LF, CR and the old end-of-file byte into the record.
    struct Case {
        const char* dueHour;
        std::uint16_t account;
        char code;
    } const cases[] = {{"2026/03/04-05", 10, 'R'},
                       {"2026/03/04-06", 13, 'C'},
                       {"2026/03/04-07", 26, 'C'},
                       {"2026/03/04-08", 0x0D0A, 'X'},
                       {"short", 65535, 'C'}};
    // Collects the records in call order, so the single comparison at the end also catches a
    // reordered, overwritten or translated byte. Account 0x0D0A, for example, must appear as 0A
    // 0D, low byte first.
    std::string expected;
    for (const Case& c : cases) {
        ASSERT_EQ(store::appendNote(dir.notePath(), c.dueHour, c.account, c.code),
                  store::Outcome::done)
            << c.account;
        expected += noteBytes(c.dueHour, c.account, c.code);
    }
    EXPECT_EQ(readFile(dir.notePath()), expected);
}

TEST(NoteFile, RecordFieldsReadBackFromTheBytes) {
    const std::string bytes = noteBytes("2026/11/30-23", 26, 'C');
    store::NoteRecord note;
    // Must hold before the memcpy, which would otherwise read past the string if the struct were
    // larger than 19 bytes.
    ASSERT_EQ(bytes.size(), sizeof note);
    std::memcpy(&note, bytes.data(), sizeof note);
    EXPECT_EQ(note.dueHourText(), "2026/11/30-23");
    EXPECT_EQ(note.account, 26);
    EXPECT_EQ(note.code, 'C');
}

TEST(NoteFile, AnUnreachableFileIsReportedNotLost) {
    TempDir dir;
    // The parent directory does not exist, so creating the file cannot succeed either and open
    // fails with ENOENT.
    const std::string path = dir.prefix() + "missing/bl_note.dat";
    try {
        (void)store::appendNote(path, "2026/01/01-00", 1, 'C');
        ADD_FAILURE() << "appended to a missing directory";
    } catch (const store::NoteOpenError& error) {
        EXPECT_EQ(error.error(), ENOENT);
        EXPECT_EQ(std::string(error.what()), "cannot open " + path);
    }
}

TEST(NoteFile, ABusyLockIsWaitedForABoundedTimeThenReported) {
    TempDir dir;
    writeFile(dir.notePath(), noteBytes("2026/01/01-00", 1, 'C'));
    platform::SharedFile holder =
        platform::SharedFile::open(dir.notePath(), platform::OpenMode::existing);
    platform::RangeLock held = platform::RangeLock::attempt(holder, 0, 18);
    ASSERT_TRUE(held.held());

    store::FileOptions options;
    options.lockWait = briefWait();
    EXPECT_EQ(store::appendNote(dir.notePath(), "2026/01/01-01", 2, 'C', options),
              store::Outcome::busy);
    EXPECT_EQ(readFile(dir.notePath()), noteBytes("2026/01/01-00", 1, 'C'));

    // The same call with the same options now succeeds, which shows that the held lock alone
    // caused the busy result.
    held.release();
    EXPECT_EQ(store::appendNote(dir.notePath(), "2026/01/01-01", 2, 'C', options),
              store::Outcome::done);
}

// Tells the test when the appender first meets the note lock.
class SignallingSysCalls : public platform::SysCalls {
  public:
    std::promise<void> firstLockAttempt;
    int fcntlLock(int fd, int command, struct flock* lock) override {
        // Unlock requests do not count, and the flag keeps a retry from calling set_value twice,
        // which would throw std::future_error. The signal comes with a descriptor in hand, so the
        // appender has already opened the file by then.
        if (lock->l_type != F_UNLCK && !signalled_) {
            signalled_ = true;
            firstLockAttempt.set_value();
        }
        return SysCalls::fcntlLock(fd, command, lock);
    }

  private:
    bool signalled_ = false;
};

TEST(NoteFile, ANoteWaitingWhileTheFileIsReplacedGoesIntoTheNewFile) {
    TempDir dir;
    writeFile(dir.notePath(), noteBytes("2026/01/01-00", 1, 'D'));
    // Another process plays a compaction: it holds the lock on the old file
    // while the appender waits, the file is replaced by a rename, then it
    // lets go. (A second process, so that the appender's first attempt
    // reaches the system also where locks belong to the whole process.)
    platform_test::LockHolder compaction(dir.notePath());
    ASSERT_EQ(compaction.lockExclusive(0, 18), platform_test::LockHolder::acquired);
    // Opened before the rename, this descriptor keeps the replaced file reachable, so its size can
    // still be read at the end.
    platform::SharedFile old =
        platform::SharedFile::open(dir.notePath(), platform::OpenMode::existing);

    SignallingSysCalls sys;
    std::future<void> waiting = sys.firstLockAttempt.get_future();
    store::FileOptions options;
    options.sys = &sys;
    std::future<store::Outcome> appended = std::async(std::launch::async, [&] {
        return store::appendNote(dir.notePath(), "2026/01/01-02", 7, 'C', options);
    });
    // Without this wait the rename could come first, and the appender would simply open the new
    // file and never meet the replaced one.
    waiting.wait();
    writeFile(dir.prefix() + "replacement", "");
    ASSERT_EQ(std::rename((dir.prefix() + "replacement").c_str(), dir.notePath().c_str()), 0);
    ASSERT_EQ(compaction.release(0, 18), platform_test::LockHolder::released);

    EXPECT_EQ(appended.get(), store::Outcome::done);
    EXPECT_EQ(readFile(dir.notePath()), noteBytes("2026/01/01-02", 7, 'C'));
    EXPECT_EQ(old.size(), 19u); // nothing went into the replaced file
}

// A disk that fills up in the middle of a record: a short write, then ENOSPC.
class FullDiskSysCalls : public platform::SysCalls {
  public:
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        // Only the first call reaches the disk, with at most 7 bytes: a 19-byte record leaves 7
        // bytes behind, and later calls fail with ENOSPC. Those 7 bytes must be gone again for the
        // final comparison to hold.
        if (calls_++ == 0) return SysCalls::write(fd, buf, std::min<std::size_t>(count, 7));
        errno = ENOSPC;
        return -1;
    }

  private:
    int calls_ = 0;
};

TEST(NoteFile, AFailedWriteLeavesNoHalfRecord) {
    TempDir dir;
    const std::string before = noteBytes("2026/01/01-00", 1, 'C');
    writeFile(dir.notePath(), before);
    FullDiskSysCalls sys;
    store::FileOptions options;
    options.sys = &sys;
    try {
        (void)store::appendNote(dir.notePath(), "2026/01/01-01", 2, 'C', options);
        ADD_FAILURE() << "a full disk took the note";
    } catch (const store::NoteWriteError& error) {
        EXPECT_EQ(error.error(), ENOSPC);
    }
    EXPECT_EQ(readFile(dir.notePath()), before);
}

TEST(NoteFile, ATornRecordAtTheEndIsDroppedBeforeAppending) {
    TempDir dir;
    const std::string whole = noteBytes("2026/01/01-00", 1, 'C');
    // 19 whole bytes plus 11 torn ones make 30. The append must cut back to 19 before writing,
    // giving 38; otherwise the new record would start off the 19-byte grid.
    writeFile(dir.notePath(), whole + noteBytes("2026/01/01-09", 9, 'C').substr(0, 11));
    ASSERT_EQ(store::appendNote(dir.notePath(), "2026/01/01-01", 2, 'R'), store::Outcome::done);
    EXPECT_EQ(readFile(dir.notePath()), whole + noteBytes("2026/01/01-01", 2, 'R'));
}

} // namespace
