#pragma once
// The warning at start-up when the data directory is on a network share
// whose settings lose other workstations' changes: shown once, before the
// log-in, naming the setting to change.

#include <string>

class TProgram;

// Looks the data directory up in the mount table (a path; the system's by
// default) and warns when its mount is known to cache or lock unsafely.
// Answers whether it warned.
bool warnOfUnsafeSharing(TProgram& app, const std::string& dataDir, const std::string& mountTable);
