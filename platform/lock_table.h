#pragma once
// The ranges that each handle of this process holds, for systems where fcntl
// locks belong to the whole process (classic F_SETLK). There the kernel
// neither makes two handles of one process conflict nor tells their locks
// apart, so this table does both. Pure bookkeeping: no system calls.

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/range_lock.h"

namespace platform {

class SysCalls;

// One file, whatever name or descriptor reaches it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// Bytes [start, end) of a file, in lock offsets.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

class LockTable {
  public:
    // An owner is a handle, named by its descriptor.
    using Owner = int;

    // True when another owner holds part of range in a way that kind may not
    // share (shared with shared is the only compatible pair).
    bool conflicts(const FileIdentity& file, Owner owner, ByteRange range, LockKind kind) const;
    // Records that owner now holds range as kind; what it held of the range
    // before is replaced, as the kernel converts a re-locked range.
    void add(const FileIdentity& file, Owner owner, ByteRange range, LockKind kind);
    // Forgets owner's hold on range. Answers the parts of range that no other
    // owner still holds: only those may be unlocked in the kernel.
    std::vector<ByteRange> remove(const FileIdentity& file, Owner owner, ByteRange range);
    // Every range owner holds on file, in order.
    std::vector<ByteRange> heldBy(const FileIdentity& file, Owner owner) const;
    bool anyHeld(const FileIdentity& file) const;

    // A descriptor whose close must wait until the process holds no lock on
    // its file: closing it sooner would drop every owner's locks on the file.
    void deferClose(const FileIdentity& file, int fd, SysCalls* sys);
    // The descriptors put off for file, now that they may be closed.
    std::vector<std::pair<int, SysCalls*>> takeDeferred(const FileIdentity& file);

  private:
    struct Hold {
        Owner owner;
        ByteRange range;
        LockKind kind;
    };
    std::map<FileIdentity, std::vector<Hold>> holds_;
    std::map<FileIdentity, std::vector<std::pair<int, SysCalls*>>> deferred_;
};

// Closes the descriptor of a SharedFile. Where locks belong to the process,
// first releases what this handle holds, then puts the close off while other
// handles of the process still hold locks on the file. Defined with the lock
// code, which owns the process's table.
void closeSharedHandle(int fd, SysCalls& sys) noexcept;

} // namespace platform
