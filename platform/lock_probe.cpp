#include "platform/lock_probe.h"

#include <fcntl.h>

#include <cstdint>
#include <optional>

#include "platform/range_lock.h"
#include "platform/shared_file.h"

namespace platform {

namespace {

// Far past the records of every data file, so no protocol lock meets it.
constexpr std::uint64_t probeOffset = 0x3FFF0000;
constexpr std::uint64_t probeLength = 1;

} // namespace

LockSupport probeLocks(const std::string& path, SysCalls& sys) {
#if defined(F_OFD_SETLK) && !defined(BALLORUM_CLASSIC_LOCKS)
    const SharedFile first = SharedFile::tryOpen(path, OpenMode::existing, sys);
    const SharedFile second = SharedFile::tryOpen(path, OpenMode::existing, sys);
    if (!first || !second) return LockSupport::unknown;
    const RangeLock held = RangeLock::attempt(first, probeOffset, probeLength);
    // Busy: another workstation probes at this moment, and its lock was
    // seen, which is all the probe asks.
    if (held.result().status == LockStatus::busy) return LockSupport::works;
    if (!held.held()) return LockSupport::unknown;
    const RangeLock again = RangeLock::attempt(second, probeOffset, probeLength);
    switch (again.result().status) {
    case LockStatus::busy:
        return LockSupport::works;
    case LockStatus::acquired:
        return LockSupport::ignored;
    case LockStatus::error:
        break;
    }
    return LockSupport::unknown;
#else
    // Classic locks of one process never refuse each other; the lock module
    // makes them do so with a table of its own, which the probe would test.
    (void)path;
    (void)sys;
    return LockSupport::unknown;
#endif
}

std::string lockFailure(const std::string& dataDir, const std::string& probeFile,
                        const std::string& mountTable, SysCalls& sys) {
    const std::optional<MountInfo> mount =
        mountOf(dataDir.empty() ? "." : dataDir, mountTable, sys);
    if (mount && locksStayLocal(*mount)) return sharingRisk(*mount, sys);
    if (probeLocks(probeFile, sys) == LockSupport::ignored)
        return "The data directory's file system accepts byte-range locks but does not keep "
               "them, and votes would be lost: use a file system or mount with working locks.";
    return {};
}

} // namespace platform
