#pragma once
// System calls that go wrong on purpose at one chosen point, for the crash
// tests of the data files and the crash mode of elect_stress: the points are
// the calls that change a file (pwrite, write, fdatasync, ftruncate) or make
// a directory's names durable (fsync), counted from 1 in the order they are
// made, and at the chosen one the process dies before the call, dies
// half-way through a write, or the call fails.

#include <cstddef>

#include "platform/sys_calls.h"

namespace platform {

enum class Fault {
    none,  // only count the points
    kill,  // SIGKILL before the call: a workstation switched off
    torn,  // a write takes half its bytes, then SIGKILL (a flush: as kill)
    error, // the call fails with EIO; later calls work again
    dead,  // the call fails with EIO, and every later point too: a dead disk
};

class FaultySysCalls : public SysCalls {
  public:
    // Goes wrong at point `at` (1 is the first); 0 never.
    explicit FaultySysCalls(Fault fault = Fault::none, long at = 0) : fault_(fault), at_(at) {}

    // Goes wrong at the `after`-th point from now (1: the next one).
    void arm(Fault fault, long after) noexcept {
        fault_ = fault;
        at_ = points_ + after;
    }
    long points() const noexcept { return points_; } // points reached so far
    bool struck() const noexcept { return at_ > 0 && points_ >= at_; }

    ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset) override;
    ssize_t write(int fd, const void* buf, std::size_t count) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int ftruncate(int fd, off_t length) override;

  private:
    // Counts a point; answers whether the fault strikes this call (after
    // having ended the process for kill).
    bool strikes();
    bool failing(bool strike) const noexcept {
        return (fault_ == Fault::error && strike) || (fault_ == Fault::dead && struck());
    }

    Fault fault_;
    long at_;
    long points_ = 0;
};

// "kill", "torn", "error", "dead" or "none"; false for anything else.
bool parseFault(const char* text, Fault& fault);
const char* faultName(Fault fault);

} // namespace platform
