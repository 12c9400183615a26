#pragma once
// Whether a process may work in a directory: it exists, is a directory, and
// the process may create files in it.

#include <optional>
#include <string>

#include "platform/sys_calls.h"

namespace platform {

// The system's reason why path is no directory to write in ("No such file
// or directory", "Not a directory", "Permission denied", "Read-only file
// system"), or nothing when it is one.
std::optional<std::string> unwritableDirectoryReason(const std::string& path,
                                                     SysCalls& sys = SysCalls::real());

} // namespace platform
