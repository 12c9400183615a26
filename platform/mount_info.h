#pragma once
// Which file system holds a data directory, from the mount table, and which
// of its settings make workstations that share it lose changes.
//
// Every workstation reads a record after taking its lock and expects to see
// what another machine flushed before its unlock. A local disk gives that.
// A network file system gives it only with coherent caching and shared locks:
// GlusterFS over FUSE with direct I/O (and the volume's quick-read and
// stat-prefetch off), SMB with byte-range locks and strict caching, NFS with
// its lock manager and close-to-open checks. What one client can see is its
// own mount's settings; what another machine mounted with, or a server's own
// caching, cannot be seen from here.

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sys_calls.h"

namespace platform {

inline constexpr const char* mountTablePath = "/proc/self/mountinfo";

struct MountInfo {
    std::string mountPoint;
    std::string type;                 // "ext4", "fuse.glusterfs", "nfs4", "cifs", ...
    std::vector<std::string> options; // the mount's and the file system's, as listed

    // True when an option is name itself or name=value.
    bool hasOption(std::string_view name) const;
    // The value of name=value, or nothing.
    std::optional<std::string> optionValue(std::string_view name) const;
};

enum class MountKind { local, glusterfs, nfs, smb, otherNetwork };

MountKind kindOf(const MountInfo& mount);
inline bool isNetwork(const MountInfo& mount) {
    return kindOf(mount) != MountKind::local;
}

// The entry of a mount table text (the mountinfo format) for device, a
// stat's st_dev: the last that names it, which is the one mounted on top.
std::optional<MountInfo> findMount(std::string_view table, dev_t device);
// The entries of a mount table for the devices asked about so far: the
// table is read once for each device, however many of its files are opened
// (the data directory's every data file, the start-up checks). A mount
// changed under a running program is not seen; a table that cannot be read
// is read again next time.
class KnownMounts {
  public:
    explicit KnownMounts(std::string table = mountTablePath) : table_(std::move(table)) {}
    // The entry for device, or nothing when the table cannot be read or
    // names no such device.
    std::optional<MountInfo> mountOf(dev_t device, SysCalls& sys);
    // The process's, for the system's table.
    static KnownMounts& system();

  private:
    std::string table_;
    std::mutex mutex_;
    std::vector<std::pair<dev_t, std::optional<MountInfo>>> devices_;
};

// The mount that holds path, or nothing when the path or the table cannot
// be read. The system's table is looked up in KnownMounts::system(); any
// other is read afresh.
std::optional<MountInfo> mountOf(const std::string& path, const std::string& table = mountTablePath,
                                 SysCalls& sys = SysCalls::real());
// True when device belongs to a network file system; false when the mount
// table cannot be read.
bool onNetworkFileSystem(dev_t device, SysCalls& sys = SysCalls::real());

// The mount's byte-range locks are known not to reach other machines: NFS
// mounted with nolock (or local_lock other than none), SMB with nobrl. Two
// workstations then both hold every record they lock.
bool locksStayLocal(const MountInfo& mount);

// What of a mount's settings loses changes when several machines share it,
// as one sentence that names the setting to change; empty when nothing is
// known to be wrong. For GlusterFS it reads the client's own description
// below the mount point (.meta): its command line and its active graph.
std::string sharingRisk(const MountInfo& mount, SysCalls& sys = SysCalls::real());

} // namespace platform
