/*
 * Checks byte-range locks against real files: single attempts, waits with a deadline, and the
 * guard that releases on destruction. Conflicts come either from a LockHolder, which locks from
 * another process, or from a second handle in this one. Where the system's answers must be
 * counted, scripted or disguised, a test opens its file with a SysCalls subclass, and the handle
 * goes on using that object for its locks. The object is therefore declared before the handle, so
 * that it is destroyed after it.
 */
#include "platform/range_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/platform/lock_holder.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::LockKind;
using platform::LockStatus;
using platform::OpenMode;
using platform::RangeLock;
using platform::SharedFile;
using platform::WaitPolicy;
using platform_test::LockHolder;
using test_support::ScratchDir;
using namespace std::chrono_literals;

#ifdef F_OFD_GETLK
// With open-file-description locks the owner is the handle and not the process, so a query must
// use the matching command to judge conflicts by handle.
constexpr int getLockCommand = F_OFD_GETLK;
#else
constexpr int getLockCommand = F_GETLK;
#endif

// Tells requests that take or drop a lock from mere queries. Both query commands are excluded,
// since either may be in use where the two differ.
bool isSetLock(int command) {
    return command != getLockCommand && command != F_GETLK;
}

// Real lock calls that a test can watch and steer: each attempt is counted,
// scripted errnos are answered first, and a hook runs after each busy answer.
class WatchedSysCalls : public platform::SysCalls {
  public:
    // Counts requests for a lock only; unlocks and queries are left out.
    int attempts = 0;
    // One errno is used up by each attempt, and such an attempt never reaches the kernel. When the
    // queue is empty, attempts are real again.
    std::deque<int> scripted;
    // Runs on the thread that asked for the lock, before that thread sees the busy answer. The
    // count starts at 1.
    std::function<void(int busyCount)> onBusy;

    int fcntlLock(int fd, int command, struct flock* lock) override {
        // Unlocks pass by the script, so that a release cannot use up an errno meant for an
        // attempt.
        if (!isSetLock(command) || lock->l_type == F_UNLCK)
            return SysCalls::fcntlLock(fd, command, lock);
        ++attempts;
        if (!scripted.empty()) {
            errno = scripted.front();
            scripted.pop_front();
            return -1;
        }
        const int r = SysCalls::fcntlLock(fd, command, lock);
        // Systems may refuse a held range with either errno, so both count as busy.
        if (r != 0 && (errno == EAGAIN || errno == EACCES) && onBusy) {
            // The hook may make system calls of its own, while the caller still has to judge this
            // attempt by its errno.
            const int saved = errno;
            onBusy(++busy_);
            errno = saved;
        }
        return r;
    }

  private:
    int busy_ = 0;
};

class RangeLockTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string path = dir.file("bl_elects.dat");

    void SetUp() override { std::ofstream(path, std::ios::binary) << std::string(256, 'd'); }
    SharedFile open(platform::SysCalls& sys = platform::SysCalls::real()) {
        return SharedFile::open(path, OpenMode::existing, sys);
    }
};

TEST_F(RangeLockTest, AnotherProcessHoldingARangeMakesItBusyUntilReleased) {
    LockHolder holder(path);
    SharedFile file = open();
    ASSERT_EQ(holder.lockExclusive(10, 10), LockHolder::acquired);

    EXPECT_EQ(platform::tryLock(file, 15, 1).status, LockStatus::busy);
    // Bytes 0 to 10 reach just the first byte of the held range 10 to 19, which is enough to be
    // refused.
    EXPECT_EQ(platform::tryLock(file, 0, 11, LockKind::shared).status, LockStatus::busy);
    EXPECT_TRUE(platform::tryLock(file, 20, 5).acquired()); // touching, not overlapping
    EXPECT_TRUE(platform::tryLock(file, 0, 10).acquired());

    ASSERT_EQ(holder.release(10, 10), LockHolder::released);
    EXPECT_TRUE(platform::tryLock(file, 15, 1).acquired());
    // The roles are now reversed: this process holds byte 15, so the holder is refused its whole
    // range.
    EXPECT_EQ(holder.lockExclusive(10, 10), LockHolder::busy);
}

TEST_F(RangeLockTest, AKilledHolderFreesItsRanges) {
    LockHolder holder(path);
    SharedFile file = open();
    ASSERT_EQ(holder.lockExclusive(0, 4), LockHolder::acquired);
    ASSERT_EQ(platform::tryLock(file, 0, 4).status, LockStatus::busy);
    // No unlock is sent; the system drops the locks when the process that held them ends.
    holder.kill();
    EXPECT_TRUE(platform::tryLock(file, 0, 4).acquired());
}

TEST_F(RangeLockTest, SharedLocksCoexistAndExcludeExclusiveOnes) {
    LockHolder holder(path);
    SharedFile file = open();
    ASSERT_EQ(holder.lockShared(0, 8), LockHolder::acquired);
    EXPECT_TRUE(platform::tryLock(file, 0, 8, LockKind::shared).acquired());
    EXPECT_EQ(holder.lockExclusive(0, 8), LockHolder::busy);
    // Giving up this side's share must leave the holder's own in place, so an exclusive lock on
    // byte 4 is still refused.
    ASSERT_TRUE(platform::unlock(file, 0, 8));
    EXPECT_EQ(platform::tryLock(file, 4, 1, LockKind::exclusive).status, LockStatus::busy);
}

TEST_F(RangeLockTest, TwoHandlesOfOneProcessConflictLikeTwoWorkstations) {
    struct Case {
        LockKind first, second;
        bool coexist;
    } cases[] = {{LockKind::exclusive, LockKind::exclusive, false},
                 {LockKind::exclusive, LockKind::shared, false},
                 {LockKind::shared, LockKind::exclusive, false},
                 {LockKind::shared, LockKind::shared, true}};
    for (auto [first, second, coexist] : cases) {
        // Fresh handles for each row: both close at the end of the round and free their ranges, so
        // no row sees the locks of the one before.
        SharedFile a = open(), b = open();
        ASSERT_TRUE(platform::tryLock(a, 100, 4, first).acquired());
        // Bytes 100 to 103 and 102 to 105 share two bytes, so a partial overlap decides the
        // answer.
        EXPECT_EQ(platform::tryLock(b, 102, 4, second).acquired(), coexist);
        // The holder itself may take its range again, also as the other kind.
        EXPECT_TRUE(platform::tryLock(a, 100, 4, second).acquired());
    }
}

TEST_F(RangeLockTest, ClosingOneHandleKeepsTheLocksOfAnother) {
    LockHolder holder(path);
    SharedFile keeper = open();
    ASSERT_TRUE(platform::tryLock(keeper, 0, 16).acquired());
    {
        SharedFile other = open();
        EXPECT_EQ(platform::tryLock(other, 0, 16).status, LockStatus::busy);
        // Under classic per-process record locks, closing any descriptor of a file drops all the
        // locks the process has on it. The keeper's lock must outlive this close.
        other.close();
    }
    EXPECT_EQ(holder.lockExclusive(0, 16), LockHolder::busy);
    keeper.close(); // closing the holding handle frees its ranges
    EXPECT_EQ(holder.lockExclusive(0, 16), LockHolder::acquired);
}

TEST_F(RangeLockTest, LockSitsPastTheDataAndNeverBlocksItsIo) {
    LockHolder holder(path);
    SharedFile file = open();
    ASSERT_EQ(holder.lockExclusive(10, 10), LockHolder::acquired);

    const std::string text = "written under another's lock";
    // The 28 bytes go to offsets 5 to 32, right across the locked range 10 to 19, and must still
    // be written and read back.
    file.writeAt(5, std::as_bytes(std::span(text.data(), text.size())));
    std::string back(text.size(), '\0');
    EXPECT_EQ(file.readAt(5, std::as_writable_bytes(std::span(back.data(), back.size()))),
              text.size());
    EXPECT_EQ(back, text);

    // Asks the system which lock would stand in the way of a write lock. The answer overwrites the
    // query: it describes the lock found, or has type F_UNLCK if there is none.
    auto probe = [&](std::uint64_t start, std::uint64_t length) {
        struct flock query {};
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        query.l_start = static_cast<off_t>(start);
        query.l_len = static_cast<off_t>(length);
        EXPECT_EQ(fcntl(file.fd(), getLockCommand, &query), 0);
        return query;
    };
    // A length of 0 reaches to the largest possible offset, so locks far beyond the data are seen
    // too.
    struct flock found = probe(0, 0); // the whole file
    EXPECT_EQ(found.l_type, F_WRLCK);
    // A caller's offset 10 is stored as lockOffsetBase + 10, with its length unchanged.
    EXPECT_EQ(found.l_start, static_cast<off_t>(platform::lockOffsetBase + 10));
    EXPECT_EQ(found.l_len, 10);
    // Nothing below the base is locked, which is where the file's data lies.
    EXPECT_EQ(probe(0, platform::lockOffsetBase).l_type, F_UNLCK);
}

TEST_F(RangeLockTest, AttemptAnswersFromTheSystemsErrno) {
    struct Case {
        // Interruptions are retried inside one call and other errors end it. EINTR, EINTR takes a
        // third, real attempt that succeeds; EINTR, EBADF stops at the second attempt with EBADF.
        std::deque<int> errnos;
        LockStatus status;
        int error, attempts;
    } cases[] = {
        {{EINTR, EINTR}, LockStatus::acquired, 0, 3},
        {{EAGAIN}, LockStatus::busy, 0, 1},
        {{EACCES}, LockStatus::busy, 0, 1},
        {{ENOLCK}, LockStatus::error, ENOLCK, 1},
        {{EINTR, EBADF}, LockStatus::error, EBADF, 2},
    };
    for (auto& c : cases) {
        WatchedSysCalls sys;
        SharedFile file = open(sys);
        sys.scripted = c.errnos;
        auto result = platform::tryLock(file, 0, 1);
        EXPECT_EQ(result.status, c.status) << c.attempts;
        // Busy is an answer and not a failure, so its error stays 0.
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(sys.attempts, c.attempts);
    }
}

TEST_F(RangeLockTest, RefusesRangesThatCannotBeLocked) {
    SharedFile file = open();
    // UINT64_MAX - 4 plus 2 does not wrap in 64 bits, yet lies beyond what a signed file offset
    // can hold. An empty range is refused because the system would read length 0 as "to the end".
    struct Case {
        const SharedFile* file;
        std::uint64_t offset, length;
        int error;
    } cases[] = {{&file, 0, 0, EINVAL},
                 {&file, UINT64_MAX - 4, 2, EOVERFLOW},
                 {&file, 0, UINT64_MAX, EOVERFLOW}};
    for (auto& c : cases) {
        auto result = platform::tryLock(*c.file, c.offset, c.length);
        EXPECT_EQ(result.status, LockStatus::error);
        EXPECT_EQ(result.error, c.error);
    }
    SharedFile closed;
    EXPECT_EQ(platform::tryLock(closed, 0, 1).error, EBADF);
    EXPECT_FALSE(platform::unlock(closed, 0, 1));
}

TEST_F(RangeLockTest, WaitSucceedsWhenTheHolderLetsGoInTime) {
    // The holder lets go from another thread while this one waits (asleep in
    // the kernel where the system allows, else between attempts): the wait
    // must end with the lock, long before its minute is up.
    LockHolder holder(path);
    WatchedSysCalls sys;
    SharedFile file = open(sys);
    ASSERT_EQ(holder.lockExclusive(0, 8), LockHolder::acquired);
    std::thread releaser;
    sys.onBusy = [&](int busyCount) {
        // Only the first busy answer starts the thread. The release thus comes after a failed
        // attempt, which is why at least two attempts are expected.
        if (busyCount == 1)
            releaser = std::thread([&] { EXPECT_EQ(holder.release(0, 8), LockHolder::released); });
    };
    auto result = platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy{60s});
    // The range was held before the wait began, so the hook has run and there is a thread to join.
    releaser.join();
    EXPECT_TRUE(result.acquired());
    EXPECT_GE(sys.attempts, 2);
}

TEST_F(RangeLockTest, ProgressIsToldWhileTheWaitGoesOnAndCanGiveItUp) {
    LockHolder holder(path);
    SharedFile file = open();
    ASSERT_EQ(holder.lockExclusive(0, 8), LockHolder::acquired);
    std::vector<std::chrono::milliseconds> told;
    WaitPolicy policy{60s};
    policy.progressEvery = 5ms;
    // Returning false gives the wait up. The third call does so, and the wait then answers busy
    // although most of its minute is left.
    policy.progress = [&](std::chrono::milliseconds waited) {
        told.push_back(waited);
        return told.size() < 3;
    };
    auto result = platform::waitLock(file, 0, 8, LockKind::exclusive, policy);
    EXPECT_EQ(result.status, LockStatus::busy);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_LE(told[0], told[1]);
    EXPECT_LE(told[1], told[2]);
    EXPECT_LT(told[2], 60s);
}

TEST_F(RangeLockTest, WaitAnswersBusyOnceItsTimeIsUp) {
    LockHolder holder(path);
    WatchedSysCalls sys;
    SharedFile file = open(sys);
    ASSERT_EQ(holder.lockExclusive(0, 8), LockHolder::acquired);

    const auto start = std::chrono::steady_clock::now();
    auto result = platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy{40ms});
    EXPECT_EQ(result.status, LockStatus::busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    EXPECT_GE(sys.attempts, 2);

    sys.attempts = 0;
    EXPECT_EQ(platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy::noWait()).status,
              LockStatus::busy);
    // Without waiting there is exactly one attempt, where the timed wait above made at least two.
    EXPECT_EQ(sys.attempts, 1);
}

// The lock commands a wait sends, on a file the mount table would call local
// or network.
class CommandSysCalls : public platform::SysCalls {
  public:
    bool network = false;
    int blocking = 0, attempts = 0;
    bool onNetworkFileSystem(dev_t) override { return network; }
    // The type has to be changed along with the mount table's answer: a type known to be local
    // would settle the question before the table is asked.
    int fstatfs(int fd, struct statfs* info) override {
        const int answer = SysCalls::fstatfs(fd, info);
        if (network) info->f_type = 0x6969; // NFS
        return answer;
    }
    // Blocking requests are counted among the attempts too, so the difference between the two
    // counts is the requests that answered at once.
    int fcntlLock(int fd, int command, struct flock* lock) override {
        if (lock->l_type != F_UNLCK) {
#ifdef F_OFD_SETLKW
            if (command == F_OFD_SETLKW) ++blocking;
#endif
            if (command == F_SETLKW) ++blocking;
            ++attempts;
        }
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// A blocking request that a signal cuts short is not safe on every network
// client, so there the wait only ever makes attempts that answer at once.
TEST_F(RangeLockTest, OnANetworkFileSystemAWaitNeverBlocksInTheKernel) {
    LockHolder holder(path);
    ASSERT_EQ(holder.lockExclusive(0, 8), LockHolder::acquired);
    CommandSysCalls sys;
    sys.network = true;
    SharedFile file = open(sys);
    ASSERT_TRUE(file.onNetwork());
    EXPECT_EQ(platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy{60ms}).status,
              LockStatus::busy);
    EXPECT_EQ(sys.blocking, 0);
    // Several attempts within 60 ms show that the wait kept asking instead of sleeping through to
    // its deadline.
    EXPECT_GE(sys.attempts, 3);
}

// Counts the file-system checks and the blocking requests.
class KernelWaitSysCalls : public platform::SysCalls {
  public:
    int fileSystemChecks = 0, blocking = 0;
    int fstatfs(int fd, struct statfs* info) override {
        ++fileSystemChecks;
        return SysCalls::fstatfs(fd, info);
    }
    int fcntlLock(int fd, int command, struct flock* lock) override {
#ifdef F_OFD_SETLKW
        if (command == F_OFD_SETLKW) ++blocking;
#endif
        return SysCalls::fcntlLock(fd, command, lock);
    }
};

// Waits whose time runs out, one after another: each ends at its deadline,
// and the handle asks its file system once.
void waitTwiceUntilBusy(const SharedFile& file) {
    // The second round shows that a deadline already used does not spoil the next one on the same
    // thread.
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy{20ms}).status,
                  LockStatus::busy);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 20ms);
        EXPECT_LT(took, 10s);
    }
}

// The wake-up timer is the thread's, made once; every wait still ends at its
// deadline: one after another, on a thread that blocks every signal (whose
// mask it leaves as it was), inside another wait's progress, and in a
// forked child, whose threads make timers of their own.
TEST_F(RangeLockTest, EveryWaitEndsAtItsDeadlineWhereverItIsMade) {
    LockHolder holder(path);
    ASSERT_EQ(holder.lockExclusive(0, 8), LockHolder::acquired);
    KernelWaitSysCalls sys;
    SharedFile file = open(sys);
    waitTwiceUntilBusy(file);
    // The open and both waits together may ask once at most, so the handle has to remember the
    // answer.
    EXPECT_LE(sys.fileSystemChecks, 1);
#ifdef F_OFD_SETLKW
    EXPECT_GE(sys.blocking, 2); // the waits slept in the kernel
#endif

    // A thread of its own keeps the changed signal mask away from the test's main thread.
    std::thread([&] {
        sigset_t all, before, after;
        sigfillset(&all);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &all, &before), 0);
        waitTwiceUntilBusy(file);
        // Putting the old mask back also hands over, in after, the mask as the waits left it. The
        // loop then checks that every real-time signal is still blocked.
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, &after), 0);
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            EXPECT_EQ(sigismember(&after, signal), 1) << signal;
    }).join();

    WaitPolicy outer{40ms};
    outer.progressEvery = 5ms;
    int inner = 0;
    outer.progress = [&](std::chrono::milliseconds) {
        // Only the first call waits again. The two inner waits take at least 40 ms together, which
        // uses up the outer wait's whole time while it is inside its own progress call.
        if (inner++ == 0) waitTwiceUntilBusy(file);
        return true;
    };
    EXPECT_EQ(platform::waitLock(file, 0, 8, LockKind::exclusive, outer).status, LockStatus::busy);

    const pid_t child = fork();
    if (child == 0) {
        // The default action of the alarm kills the child, so WIFEXITED is false below and the
        // test fails instead of hanging.
        alarm(20); // a wait that never ends fails the test
        std::thread other([&] { waitTwiceUntilBusy(file); });
        waitTwiceUntilBusy(file);
        other.join();
        // Leaves without running destructors, so the child does not clean up the scratch directory
        // and the lock holder that the parent still uses. Failed expectations reach the parent
        // through the exit code alone.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(RangeLockTest, WaitNeverRetriesAnError) {
    WatchedSysCalls sys;
    SharedFile file = open(sys);
    // Only one errno is scripted: a retry would reach the system, get the free range and show up
    // as acquired.
    sys.scripted = {ENOLCK};
    auto result = platform::waitLock(file, 0, 8, LockKind::exclusive, WaitPolicy{60s});
    EXPECT_EQ(result.status, LockStatus::error);
    EXPECT_EQ(result.error, ENOLCK);
    EXPECT_EQ(sys.attempts, 1);
}

TEST_F(RangeLockTest, GuardHoldsUntilReleasedDestroyedOrMovedOn) {
    SharedFile a = open(), b = open();
    {
        RangeLock guard = RangeLock::attempt(a, 0, 4);
        ASSERT_TRUE(guard.held());
        RangeLock refused = RangeLock::attempt(b, 0, 4);
        EXPECT_FALSE(refused.held());
        EXPECT_EQ(refused.result().status, LockStatus::busy);

        // The lock changes guards without being released, so b is still refused afterwards, and
        // the emptied guard must not free it when destroyed.
        RangeLock moved = std::move(guard);
        EXPECT_FALSE(guard.held());
        EXPECT_TRUE(moved.held());
        EXPECT_FALSE(RangeLock::attempt(b, 0, 4).held());

        RangeLock assigned;
        assigned = std::move(moved);
        EXPECT_FALSE(RangeLock::attempt(b, 0, 4).held());
    }
    // The block's end destroyed the guard that held the range for a, so b gets it now.
    RangeLock taken = RangeLock::wait(b, 0, 4);
    EXPECT_TRUE(taken.held());
    taken.release();
    // A second release does nothing. The result goes on telling how the attempt ended, while
    // held() tells whether the range is still locked.
    taken.release();
    EXPECT_FALSE(taken.held());
    EXPECT_TRUE(taken.result().acquired());
    EXPECT_TRUE(RangeLock::attempt(a, 0, 4).held());
}

TEST_F(RangeLockTest, AssigningOverAGuardReleasesWhatItHeld) {
    SharedFile a = open(), b = open();
    RangeLock guard = RangeLock::attempt(a, 0, 4);
    // The new range is locked before the old guard lets go of its own, so both are held for a
    // moment; afterwards only 8 to 11 is.
    guard = RangeLock::attempt(a, 8, 4);
    EXPECT_TRUE(RangeLock::attempt(b, 0, 4).held());
    EXPECT_FALSE(RangeLock::attempt(b, 8, 4).held());
}

} // namespace
