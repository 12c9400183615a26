#pragma once
// Byte-range locks on shared data files: the one module that holds fcntl lock
// code. A lock of bytes [o, o+n) of a file is taken on [0x40000000 + o,
// 0x40000000 + o + n): the same ranges moved past all data, so a lock never
// makes a read or write of data fail, even where the share enforces locks.
//
// Busy is a normal answer, not an error. Errors (ENOLCK, EBADF, a lost lock)
// are never treated as "go on unlocked".

#include <chrono>
#include <cstdint>

#include "platform/shared_file.h"

namespace platform {

inline constexpr std::uint64_t lockOffsetBase = 0x40000000ULL;

enum class LockKind { shared, exclusive };
enum class LockStatus { acquired, busy, error };

struct LockResult {
    LockStatus status = LockStatus::error;
    int error = 0; // errno when status is error
    bool acquired() const noexcept { return status == LockStatus::acquired; }
};

// How long a bounded wait retries a busy lock: growing pauses from a few ms up
// to maxPause with a little jitter, on a monotonic clock, for at most total.
//
// Polling is not fair: a workstation that has just released a lock and
// wants it again takes it at once, while the others sleep. Under saturating
// load (16 processes changing the elect file back to back, the second run of
// bench_elect_votes) a waiter now and then needs up to 5 or 6 s, whatever the
// pauses (shorter ones do not help): a total of 3 s gave up about once in
// 16,000 changes there, 10 s never in 288,000. People at workstations never
// load a file so; for them the wait ends at the first or second attempt.
struct WaitPolicy {
    std::chrono::milliseconds total{10000};
    std::chrono::milliseconds firstPause{2};
    std::chrono::milliseconds maxPause{100};
    static WaitPolicy noWait() { return WaitPolicy{std::chrono::milliseconds{0}}; }
};

// One attempt, never blocking. EINTR is retried at once.
LockResult tryLock(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                   LockKind kind = LockKind::exclusive);
// Retries busy for the policy's time; answers busy when it ran out.
LockResult waitLock(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                    LockKind kind = LockKind::exclusive, const WaitPolicy& policy = {});
// Releases a range this handle holds. Answers false (errno set) on failure.
bool unlock(const SharedFile& file, std::uint64_t offset, std::uint64_t length) noexcept;

// RAII guard of one range: releases it on every path. It refers to the file
// handle, which must stay where it is (not be moved or closed) while the
// guard holds the range.
class RangeLock {
  public:
    RangeLock() = default;
    RangeLock(RangeLock&& other) noexcept;
    RangeLock& operator=(RangeLock&& other) noexcept;
    RangeLock(const RangeLock&) = delete;
    RangeLock& operator=(const RangeLock&) = delete;
    ~RangeLock();

    // A single attempt / a bounded wait. The guard holds the range only when
    // result().acquired().
    static RangeLock attempt(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                             LockKind kind = LockKind::exclusive);
    static RangeLock wait(const SharedFile& file, std::uint64_t offset, std::uint64_t length,
                          LockKind kind = LockKind::exclusive, const WaitPolicy& policy = {});

    bool held() const noexcept { return file_ != nullptr; }
    const LockResult& result() const noexcept { return result_; }
    void release() noexcept;

  private:
    const SharedFile* file_ = nullptr;
    std::uint64_t offset_ = 0, length_ = 0;
    LockResult result_;
};

} // namespace platform
