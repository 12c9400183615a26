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
#include <functional>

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

// How long a bounded wait waits for a busy lock: at most total, on a
// monotonic clock. Where the system can (Linux), the request waits in the
// kernel, which hands the range over the moment it is released; elsewhere
// (and for classic locks) it is retried with growing pauses from firstPause
// up to maxPause, with a little jitter.
//
// progress, when set, is called about every progressEvery while the wait
// goes on, with the time waited so far; answering false gives the wait up
// (busy), as the end of total does. The UI uses it to keep the screen alive
// and let the user stop waiting.
struct WaitPolicy {
    std::chrono::milliseconds total{10000};
    std::chrono::milliseconds firstPause{2};
    std::chrono::milliseconds maxPause{100};
    std::function<bool(std::chrono::milliseconds waited)> progress{};
    std::chrono::milliseconds progressEvery{100};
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
