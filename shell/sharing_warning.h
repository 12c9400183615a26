#pragma once
// The warning at start-up when the data directory is on a network share
// whose settings lose other workstations' changes: shown once, before the
// log-in, naming the setting to change.

#include <string>

#include "platform/sys_calls.h"
#include "store/data_paths.h"

class TProgram;

// Where byte-range locks do not work (the mount's options keep them on this
// machine, or a lock taken through one handle of the setup file is not
// refused through another), every workstation would take every record as
// its own and votes would be lost: says so in an error box and ends the
// program before the log-in, so nothing is written there.
void refuseWithoutWorkingLocks(TProgram& app, const store::DataPaths& paths,
                               const std::string& mountTable, platform::SysCalls& sys);

// Looks the data directory up in the mount table (a path; the system's by
// default) and warns when its mount is known to cache or lock unsafely.
// Answers whether it warned.
bool warnOfUnsafeSharing(TProgram& app, const std::string& dataDir, const std::string& mountTable);
