#pragma once
// The files that live beside a data file and change with it (the elect
// file's log, the history) are opened one way.

#include <string>

#include "platform/shared_file.h"
#include "platform/sys_calls.h"

namespace store {

// Opens the file at `path` for reading and writing. A missing one is
// created exclusively, so that only its creator sets the mode, and given
// the mode of `like` (the data file) whatever this process's umask takes
// away; then its directory is flushed, since a new name survives a power
// loss only once it is, and a file whose name could still vanish is not
// used. Answers a closed file, with errno set, when any step fails.
platform::SharedFile openCompanionFile(const std::string& path, const platform::SharedFile& like,
                                       platform::SysCalls& sys) noexcept;

} // namespace store
