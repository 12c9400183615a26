#include "platform/directory_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::optional<std::string> unwritableDirectoryReason(const std::string& path, SysCalls& sys) {
    struct stat info {};
    if (sys.stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    // The effective IDs decide, as they do when the files are created.
    if (sys.faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

} // namespace platform
