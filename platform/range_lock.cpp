// Byte-range locks: every fcntl lock call of the program is in this file.
//
// Traps of POSIX locks that this module steers around:
// - Classic F_SETLK locks belong to the process, not to the descriptor:
//   closing ANY descriptor of a file drops ALL the process's locks on it, and
//   two handles of one process never conflict. Where the system has them we
//   use open-file-description locks (F_OFD_SETLK), which belong to the handle;
//   elsewhere a table of this process's holds makes handles conflict and puts
//   off closing a handle while another one holds a lock on the same file.
// - F_SETLKW blocks without bound, and open-file-description locks have no
//   deadlock detection: a blocking request is only ever made with a timer
//   that interrupts it (a signal without SA_RESTART, sent to this thread
//   alone), so every wait ends at its deadline. The timer repeats, so a
//   signal that comes before the request has begun to sleep cannot leave it
//   asleep for good. Waiting in the kernel is fair where polling is not: a
//   workstation that has just released a lock and wants it again does not
//   take it back while the others sleep between attempts.
// - Only a local file system's blocking request is sure to end at a signal.
//   On a network file system a blocking request that a signal interrupts
//   must be cancelled at the server, and a GlusterFS client over FUSE does
//   not always manage that (its brick stopped answering lock calls after a
//   run of interrupted ones, hanging every client; a FUSE request whose
//   daemon ignores the interruption goes on waiting, unbounded). So a wait
//   sleeps in the kernel only on the local file systems named below.
// - Where no such timer exists, on any other file system, and for classic
//   locks, a busy range is retried with growing, jittered pauses on the
//   monotonic clock.
// - A signal interrupts fcntl with EINTR: retried at once, it is not "busy".
// - Busy comes back as EAGAIN or EACCES, depending on the system.
// - ENOLCK (an NFS lock manager that is missing or full), EBADF, EINVAL and
//   the like are errors, never a reason to go on unlocked. A lock the server
//   lost (NFS after a reboot) shows as EIO on the next I/O, which the file
//   handle reports as a FileError.
// - An open-file-description lock lives as long as any copy of the
//   descriptor: handles are close-on-exec, so a program started from ours
//   (the command processor) never keeps a record locked.
// - Locks sit at lockOffsetBase + offset, past all data, so that where a
//   share enforces them they never make a read or write of data fail.

#include "platform/range_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "platform/internal/local_file_system.h"
#include "platform/lock_table.h"

namespace platform {

namespace {

// BALLORUM_CLASSIC_LOCKS builds the fallback on Linux too, so that it can be
// tested where it is not needed.
#if defined(F_OFD_SETLK) && !defined(BALLORUM_CLASSIC_LOCKS)
constexpr bool classicLocks = false;
constexpr int setLockCommand = F_OFD_SETLK;
#else
constexpr bool classicLocks = true;
constexpr int setLockCommand = F_SETLK;
#endif

#if !defined(BALLORUM_CLASSIC_LOCKS) && defined(F_OFD_SETLKW) && defined(SIGEV_THREAD_ID)
#define BALLORUM_KERNEL_WAIT 1
#endif

constexpr std::uint64_t maxLockEnd = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// The process's holds, for classic locks only (where the kernel's own record
// is per process too). The mutex also makes check-then-lock one step.
struct ProcessLocks {
    std::mutex mutex;
    LockTable table;
};

ProcessLocks& processLocks() {
    static ProcessLocks locks;
    return locks;
}

LockResult failed(int error) {
    return LockResult{LockStatus::error, error};
}

// The file range of data bytes [offset, offset + length), or false when it is
// empty or lies beyond what the file system can address.
bool lockRange(std::uint64_t offset, std::uint64_t length, ByteRange& range) {
    if (length == 0) {
        errno = EINVAL; // fcntl would read 0 as "to the end of the file"
        return false;
    }
    if (offset > maxLockEnd - lockOffsetBase || length > maxLockEnd - lockOffsetBase - offset) {
        errno = EOVERFLOW;
        return false;
    }
    range = {lockOffsetBase + offset, lockOffsetBase + offset + length};
    return true;
}

bool identify(const SharedFile& file, FileIdentity& id) {
    struct stat info {};
    if (file.sys().fstat(file.fd(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// The fcntl request for range.
struct flock lockRequest(short type, ByteRange range) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = static_cast<off_t>(range.start);
    request.l_len = static_cast<off_t>(range.end - range.start);
    request.l_pid = 0; // must be 0 for open-file-description locks
    return request;
}

// One fcntl lock call, EINTR retried. Answers 0 or the errno.
int setLock(SysCalls& sys, int fd, short type, ByteRange range) {
    struct flock request = lockRequest(type, range);
    while (sys.fcntlLock(fd, setLockCommand, &request) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

#ifdef BALLORUM_KERNEL_WAIT
// One blocking request; a signal ends it with EINTR. Answers 0 or the errno.
int waitForLock(SysCalls& sys, int fd, short type, ByteRange range) {
    struct flock request = lockRequest(type, range);
    return sys.fcntlLock(fd, F_OFD_SETLKW, &request) == 0 ? 0 : errno;
}

// True when file lies on a local file system whose blocking lock requests a
// signal ends (see the notes at the top). Unknown kinds are not trusted. The
// handle keeps the file system's answer, so only its first wait asks.
bool sleepsInterruptibly(const SharedFile& file) {
    return isLocalFileSystemType(file.fileSystemType());
}

// The signal that interrupts a blocking request. Its handler does nothing:
// installed without SA_RESTART, its arrival alone ends the request.
int wakeSignal() {
    static const int signal = [] {
        const int s = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

timespec toTimespec(std::chrono::nanoseconds d) {
    using namespace std::chrono;
    const auto secs = duration_cast<seconds>(d);
    return timespec{static_cast<time_t>(secs.count()),
                    static_cast<long>(duration_cast<nanoseconds>(d - secs).count())};
}

// Counts the forks: a child inherits no timers, so a thread's timer made
// before a fork is not the child's (its number may even name another
// thread's timer there).
std::atomic<unsigned> forks{0};

// The timer of this thread that sends it wakeSignal: made at the thread's
// first wait (again in a forked child) and deleted when the thread ends, so
// a wait only arms and disarms it. One wait at a time uses it; a wait begun
// inside another's progress callback finds it in use.
class ThreadTimer {
  public:
    ThreadTimer() = default;
    ~ThreadTimer() {
        if (made_ && generation_ == forks.load()) ::timer_delete(timer_);
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    // This thread's timer, or nullptr when none could be made or it is in use.
    static ThreadTimer* take() {
        thread_local ThreadTimer timer;
        if (timer.inUse_ || !timer.make()) return nullptr;
        timer.inUse_ = true;
        return &timer;
    }
    void give() noexcept { inUse_ = false; }

    // Sends the signal first after `first`, then every `period`.
    bool arm(std::chrono::nanoseconds first, std::chrono::nanoseconds period) {
        const itimerspec when{toTimespec(period), toTimespec(std::max(first, period / 8))};
        return ::timer_settime(timer_, 0, &when, nullptr) == 0;
    }
    // Stops it. The signal is unblocked while the timer runs, so a tick sent
    // before this call is delivered by the time it returns: none is left to
    // cut a later call short.
    void disarm() noexcept {
        const itimerspec stop{};
        ::timer_settime(timer_, 0, &stop, nullptr);
    }

  private:
    // Makes the timer unless this process has it already.
    bool make() {
        static const bool counting = ::pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
        const unsigned generation = forks.load();
        if (made_ && generation == generation_) return true;
        struct sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = static_cast<pid_t>(::gettid());
        made_ = counting && ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        generation_ = generation;
        return made_;
    }

    timer_t timer_{};
    unsigned generation_ = 0;
    bool made_ = false;
    bool inUse_ = false;
};

// This thread's timer, armed, with wakeSignal unblocked while it runs: one
// call unblocks the signal and tells whether it was blocked, and only then
// is the mask put back.
class WakeTimer {
  public:
    WakeTimer(std::chrono::nanoseconds first, std::chrono::nanoseconds period)
        : timer_(ThreadTimer::take()) {
        if (timer_ == nullptr) return;
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        sigset_t old;
        if (::pthread_sigmask(SIG_UNBLOCK, &wake, &old) != 0) {
            release();
            return;
        }
        wasBlocked_ = sigismember(&old, wakeSignal()) == 1;
        if (!timer_->arm(first, period)) {
            restoreMask();
            release();
        }
    }
    ~WakeTimer() {
        if (timer_ == nullptr) return;
        timer_->disarm();
        restoreMask();
        release();
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;
    bool armed() const noexcept { return timer_ != nullptr; }

  private:
    void restoreMask() noexcept {
        if (!wasBlocked_) return;
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        ::pthread_sigmask(SIG_BLOCK, &wake, nullptr);
    }
    void release() noexcept {
        timer_->give();
        timer_ = nullptr;
    }

    ThreadTimer* timer_;
    bool wasBlocked_ = false;
};
#endif

LockResult answerOf(int error) {
    if (error == 0) return LockResult{LockStatus::acquired, 0};
    if (error == EAGAIN || error == EACCES) return LockResult{LockStatus::busy, 0};
    return failed(error);
}

short lockType(LockKind kind) {
    return static_cast<short>(kind == LockKind::shared ? F_RDLCK : F_WRLCK);
}

LockResult tryClassicLock(const SharedFile& file, ByteRange range, LockKind kind) {
    auto& locks = processLocks();
    std::lock_guard guard(locks.mutex);
    FileIdentity id;
    if (!identify(file, id)) return failed(errno);
    if (locks.table.conflicts(id, file.fd(), range, kind)) return LockResult{LockStatus::busy, 0};
    LockResult result = answerOf(setLock(file.sys(), file.fd(), lockType(kind), range));
    if (result.acquired()) locks.table.add(id, file.fd(), range, kind);
    return result;
}

// Unlocks in the kernel the parts of range that no other handle holds, then
// closes the descriptors that waited for the file to be free of locks.
int releaseClassic(LockTable& table, const FileIdentity& id, int fd, SysCalls& sys,
                   ByteRange range) {
    int error = 0;
    for (ByteRange part : table.remove(id, fd, range)) {
        int e = setLock(sys, fd, F_UNLCK, part);
        if (e != 0) error = e;
    }
    if (!table.anyHeld(id)) {
        for (auto [deferredFd, deferredSys] : table.takeDeferred(id))
            deferredSys->close(deferredFd);
    }
    return error;
}

bool unlockClassic(const SharedFile& file, ByteRange range) noexcept {
    try {
        auto& locks = processLocks();
        std::lock_guard guard(locks.mutex);
        FileIdentity id;
        if (!identify(file, id)) return false;
        int error = releaseClassic(locks.table, id, file.fd(), file.sys(), range);
        errno = error;
        return error == 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

} // namespace

LockResult tryLock(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                   LockKind kind) {
    if (!file.isOpen()) return failed(EBADF);
    ByteRange range;
    if (!lockRange(offset, length, range)) return failed(errno);
    if constexpr (classicLocks) return tryClassicLock(file, range, kind);
    return answerOf(setLock(file.sys(), file.fd(), lockType(kind), range));
}

namespace {

// The wait by retrying with pauses, for systems without a kernel wait.
LockResult pollForLock(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                       LockKind kind, const WaitPolicy& policy) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + std::max(policy.total, milliseconds{0});
    const milliseconds maxPause = std::max(policy.maxPause, milliseconds{1});
    milliseconds pause = std::clamp(policy.firstPause, milliseconds{1}, maxPause);
    auto nextProgress = start + policy.progressEvery;
    // The jitter keeps workstations that collided once from colliding again
    // in step; it needs no quality, only a different seed per process.
    std::minstd_rand jitter(static_cast<std::minstd_rand::result_type>(
        static_cast<unsigned long>(::getpid()) ^
        static_cast<unsigned long>(steady_clock::now().time_since_epoch().count())));

    for (;;) {
        LockResult result = tryLock(file, offset, length, kind);
        if (result.status != LockStatus::busy) return result;
        const auto now = steady_clock::now();
        if (now >= deadline) return result;
        if (policy.progress && now >= nextProgress) {
            if (!policy.progress(duration_cast<milliseconds>(now - start))) return result;
            nextProgress = now + policy.progressEvery;
        }
        std::uniform_int_distribution<long> extra(
            0, std::max(1L, static_cast<long>(pause.count()) / 4));
        auto sleep =
            std::min<steady_clock::duration>(pause + milliseconds{extra(jitter)}, deadline - now);
        if (policy.progress) sleep = std::min<steady_clock::duration>(sleep, policy.progressEvery);
        std::this_thread::sleep_for(sleep);
        pause = std::min(pause * 2, maxPause);
    }
}

#ifdef BALLORUM_KERNEL_WAIT
// Progress is told with the wake signal blocked: the caller may write to a
// terminal, and a tick without SA_RESTART would cut its calls short. A tick
// that comes meanwhile arrives once the signal is unblocked again, before
// the next request sleeps.
bool tellProgress(const WaitPolicy& policy, std::chrono::milliseconds waited) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    sigset_t old;
    const bool blocked = ::pthread_sigmask(SIG_BLOCK, &wake, &old) == 0;
    struct Unblock {
        bool blocked;
        sigset_t old;
        ~Unblock() {
            if (blocked) ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
    } unblock{blocked, old};
    return policy.progress(waited);
}

// The wait in the kernel, interrupted at the deadline (and for progress).
LockResult sleepForLock(const SharedFile& file, ByteRange range, LockKind kind,
                        const WaitPolicy& policy, bool& unavailable) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + policy.total;
    // Without progress to report, the first wake-up is the deadline; the
    // short period only covers a signal that came before the request slept.
    const nanoseconds period = policy.progress
                                   ? nanoseconds(std::max(policy.progressEvery, milliseconds{1}))
                                   : nanoseconds(milliseconds{5});
    const nanoseconds first =
        policy.progress ? std::min<nanoseconds>(period, policy.total) : nanoseconds(policy.total);
    WakeTimer timer(first, period);
    if (!timer.armed()) {
        unavailable = true;
        return LockResult{LockStatus::busy, 0};
    }
    for (;;) {
        const int error = waitForLock(file.sys(), file.fd(), lockType(kind), range);
        if (error != EINTR) return answerOf(error == EDEADLK ? EAGAIN : error);
        const auto now = steady_clock::now();
        if (now >= deadline) return LockResult{LockStatus::busy, 0};
        if (policy.progress && !tellProgress(policy, duration_cast<milliseconds>(now - start)))
            return LockResult{LockStatus::busy, 0};
    }
}
#endif

} // namespace

LockResult waitLock(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                    LockKind kind, const WaitPolicy& policy) {
    LockResult first = tryLock(file, offset, length, kind);
    if (first.status != LockStatus::busy || policy.total <= std::chrono::milliseconds{0})
        return first;
#ifdef BALLORUM_KERNEL_WAIT
    if (!file.onNetwork() && sleepsInterruptibly(file)) {
        ByteRange range;
        if (!lockRange(offset, length, range)) return failed(errno);
        bool unavailable = false;
        LockResult result = sleepForLock(file, range, kind, policy, unavailable);
        if (!unavailable) return result;
    }
#endif
    return pollForLock(file, offset, length, kind, policy);
}

bool unlock(const SharedFile& file, std::uint64_t offset, std::uint64_t length) noexcept {
    if (!file.isOpen()) {
        errno = EBADF;
        return false;
    }
    ByteRange range;
    if (!lockRange(offset, length, range)) return false;
    if constexpr (classicLocks) return unlockClassic(file, range);
    int error = setLock(file.sys(), file.fd(), F_UNLCK, range);
    errno = error;
    return error == 0;
}

void closeSharedHandle(int fd, SysCalls& sys) noexcept {
    if constexpr (classicLocks) {
        try {
            auto& locks = processLocks();
            std::lock_guard guard(locks.mutex);
            struct stat info {};
            if (sys.fstat(fd, &info) == 0) {
                const FileIdentity id{info.st_dev, info.st_ino};
                for (ByteRange range : locks.table.heldBy(id, fd))
                    releaseClassic(locks.table, id, fd, sys, range);
                if (locks.table.anyHeld(id)) {
                    locks.table.deferClose(id, fd, &sys);
                    return;
                }
            }
        } catch (const std::bad_alloc&) {
            // Keeping the descriptor open is the safe side: closing it would
            // drop the other handles' locks.
            return;
        }
    }
    // Never retried on EINTR: the descriptor is gone either way, and its
    // number may already belong to another thread's file.
    sys.close(fd);
}

// The guard.

RangeLock::RangeLock(RangeLock&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), offset_(other.offset_), length_(other.length_),
      result_(other.result_) {}

RangeLock& RangeLock::operator=(RangeLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::exchange(other.file_, nullptr);
        offset_ = other.offset_;
        length_ = other.length_;
        result_ = other.result_;
    }
    return *this;
}

RangeLock::~RangeLock() {
    release();
}

RangeLock RangeLock::attempt(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                             LockKind kind) {
    RangeLock lock;
    lock.result_ = tryLock(file, offset, length, kind);
    if (lock.result_.acquired()) {
        lock.file_ = &file;
        lock.offset_ = offset;
        lock.length_ = length;
    }
    return lock;
}

RangeLock RangeLock::wait(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                          LockKind kind, const WaitPolicy& policy) {
    RangeLock lock;
    lock.result_ = waitLock(file, offset, length, kind, policy);
    if (lock.result_.acquired()) {
        lock.file_ = &file;
        lock.offset_ = offset;
        lock.length_ = length;
    }
    return lock;
}

void RangeLock::release() noexcept {
    if (file_ == nullptr) return;
    const int saved = errno;
    unlock(*file_, offset_, length_);
    errno = saved;
    file_ = nullptr;
}

} // namespace platform
