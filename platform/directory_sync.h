#pragma once
// Making a rename durable: until the directory that holds a name is flushed,
// a crash of the machine (or of a network file server) may bring back what
// the name meant before.

#include <string>

#include "platform/sys_calls.h"

namespace platform {

// Flushes the directory that holds path ("." for a bare name). Answers
// false, errno set, when it cannot be opened or flushed.
bool syncDirectoryOf(const std::string& path, SysCalls& sys = SysCalls::real());

} // namespace platform
