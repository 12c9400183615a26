#pragma once
// Whether byte-range locks work where the data files live. Some file systems
// accept every lock call and keep nothing (an NFS mount without its lock
// manager may answer locally, a FUSE file system may ignore them): every
// workstation then believes it holds a record alone, and votes are lost.
// The probe takes a lock through one open file and tries it through a
// second: a working lock refuses the second. A lock kept only on this
// machine passes the probe; only the mount's options tell that one
// (locksStayLocal in mount_info.h).

#include <string>

#include "platform/mount_info.h"
#include "platform/sys_calls.h"

namespace platform {

enum class LockSupport {
    works,   // the second handle was refused
    ignored, // both handles were granted the range: locks do nothing here
    unknown, // the file could not be opened or locked, or this system's
             // locks cannot be probed within one process
};

// Probes with the data file at path (which must exist), on a range that no
// data file's protocol uses; changes nothing in the file.
LockSupport probeLocks(const std::string& path, SysCalls& sys = SysCalls::real());

// Why byte-range locks do not work in dataDir, as one sentence that says
// what to change; empty when they are not known to fail. The mount's
// options are looked up in mountTable; the probe uses probeFile, a data
// file of the directory (nothing is probed when it does not exist).
std::string lockFailure(const std::string& dataDir, const std::string& probeFile,
                        const std::string& mountTable = mountTablePath,
                        SysCalls& sys = SysCalls::real());

} // namespace platform
